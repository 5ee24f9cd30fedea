#include "board/Form1.h"

#include "board/BoardView.h"
#include "board/BuiltInPanel.h"
#include "board/ChimeiCtl_B.h"
#include "board/M_Degit.h"
#include "board/PanelPicture.h"
#include "board/SeirikenLabels.h"
#include "platform/Fonts.h"
#include "platform/SystemClock.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace {

// What the window shows where the panel picture does not reach.
const QColor kBackgroundGrey(0xc0, 0xc0, 0xc0);

QFont labelFont()
{
    QFont font(Fonts::installedFace(Fonts::pGothic()));
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

void setLabelText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(BuiltInPanel::boardSize());

    const QVariantMap fareBoxProperties {{QStringLiteral("Keta"), 3},
        {QStringLiteral("DegitSize"), 1}, {QStringLiteral("DegitStyle"), 1}};
    const QFont labelFace = labelFont();
    for (int i = 0; i <= 32; ++i) {
        // Created from the layout's stored properties: no repaint until
        // start-up blanks the boxes.
        auto *box = new M_Degit(fareBoxProperties, this);
        box->setAccessibleName(QStringLiteral("Degit(%1)").arg(i));
        m_degit[std::size_t(i)] = box;

        auto *label = new QLabel(this);
        label->setFont(labelFace);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setAutoFillBackground(false);
        label->setAccessibleName(QStringLiteral("lblSeiriNum(%1)").arg(i));
        m_label[std::size_t(i)] = label;

        if (i == 0) {
            box->resize(BuiltInPanel::fareBoxRect(1).size());
            box->hide();
            label->hide();
            continue;
        }
        box->setGeometry(BuiltInPanel::fareBoxRect(i));
        label->setGeometry(BuiltInPanel::labelRect(i));
        connect(box, &M_Degit::DblClick, this, [this, i] { Degit_DblClick(i); });
    }
    setLabelColour(Qt::white);
    // The labels read 1 to 32 until the options give a numbering.
    const SeirikenLabels initial = SeirikenLabels::forStyle(0, 0);
    for (int i = 1; i <= 32; ++i)
        setLabelText(m_label[std::size_t(i)], initial.text(i).value_or(QString()));

    for (int i = 0; i < 2; ++i) {
        auto *clock = new M_Degit(QVariantMap {{QStringLiteral("Keta"), 2}}, this);
        clock->setGeometry(BuiltInPanel::clockRect(i));
        clock->setAccessibleName(QStringLiteral("TimeDegit(%1)").arg(i));
        clock->hide();
        m_time[std::size_t(i)] = clock;
    }

    m_chimei = new ChimeiCtl_B(this);
    m_chimei->setGeometry(BuiltInPanel::stopNameRect());
    m_chimei->setAccessibleName(QStringLiteral("ChimeiCtl"));

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &Form1::Timer1_Timer);

    m_res[0] = BuiltInPanel::picture();
    redrawFace();
    addBoardViewEntry();
    addRecordingEntries();
}

Form1::~Form1() = default;

void Form1::setPicture(const QImage &image)
{
    m_picture = image;
    redrawFace();
    update();
}

void Form1::redrawFace()
{
    // An opaque picture of the window's own size is the face as it stands:
    // sharing it keeps one copy of its pixels, not two.
    if (m_picture.size() == size() && m_picture.format() == QImage::Format_RGB32) {
        m_face = m_picture;
        return;
    }
    if (m_face.size() != size())
        m_face = QImage(size(), QImage::Format_RGB32);
    m_face.fill(kBackgroundGrey);
    if (!m_picture.isNull()) {
        QPainter p(&m_face);
        // At its own size from the top-left: a larger picture is cut off.
        p.drawImage(QRect(QPoint(0, 0), m_picture.size()), m_picture);
    }
}

void Form1::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // No smoothing on a high-density screen: the face stays crisp.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const qreal ratio = devicePixelRatioF();
    if (ratio != std::floor(ratio)) {
        // At a fractional scale the pieces' edges would round apart.
        p.drawImage(event->rect(), m_face, event->rect());
        return;
    }
    // The boxes and the rounded outline cut the region into many pieces. One
    // draw through all of them goes span by span on helper threads that it
    // must first start; piece by piece, each draw is a straight copy.
    for (const QRect &piece : event->region()) {
        p.setClipRect(piece);
        p.drawImage(piece.topLeft(), m_face, piece);
    }
}

QRegion Form1::roundedRegion(const QRect &rect, int ellipseWidth, int ellipseHeight)
{
    const double rx = std::max(ellipseWidth, 0) / 2.0, ry = std::max(ellipseHeight, 0) / 2.0;
    const int cornerRows = std::min(int(std::ceil(ry)), rect.height() / 2);
    if (rect.isEmpty())
        return {};
    if (rx <= 0 || ry <= 0 || cornerRows == 0)
        return QRegion(rect);

    QRegion region(rect.adjusted(0, cornerRows, 0, -cornerRows));
    for (int y = 0; y < cornerRows; ++y) {
        // A pixel is kept when the row's centre line crosses the ellipse
        // before it, so the corner pixel goes even for the smallest ellipse.
        const double dy = (ry - (y + 0.5)) / ry;
        const double offset = dy > 0 ? rx - rx * std::sqrt(1.0 - dy * dy) : 0.0;
        const int inset = std::min(int(std::ceil(offset - 1e-9)), rect.width() / 2);
        const int width = rect.width() - 2 * inset;
        region += QRect(rect.left() + inset, rect.top() + y, width, 1);
        region += QRect(rect.left() + inset, rect.bottom() - y, width, 1);
    }
    return region;
}

void Form1::applyRoundedOutline()
{
    setMask(roundedRegion(rect(), 2, 2));
    update();
}

void Form1::DeleteRgn()
{
    // Nothing to free: the mask set by applyRoundedOutline is the window's own.
}

void Form1::SeirikenNumSet(qint16 style, qint16 pad)
{
    const SeirikenLabels texts = SeirikenLabels::forStyle(style, pad);

    QLabel *first = m_label[1];
    // The label keeps the face it was made with; only its size changes.
    QFont font = first->font();
    font.setPointSize(SeirikenLabels::firstLabelPointSize);
    first->setFont(font);
    first->move(first->x(), texts.firstLabelTop());

    for (int i = 1; i <= 32; ++i) {
        if (const auto text = texts.text(i))
            setLabelText(m_label[std::size_t(i)], *text);
    }
}

void Form1::setLabelColour(const QColor &colour)
{
    for (int i = 1; i <= 32; ++i) {
        QLabel *label = m_label[std::size_t(i)];
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
}

int Form1::switchPanel(int index, bool useUserPanel, const QString &userPanelPath)
{
    int code = PanelPicture::NoError;
    if (index < 0 || index > 2) {
        code = 9; // subscript out of range: there is no such state
    } else if (useUserPanel) {
        if (FileExists(userPanelPath)) {
            const PanelPicture::Loaded loaded = PanelPicture::load(userPanelPath);
            if (loaded.errorCode == PanelPicture::NoError)
                setPicture(loaded.image);
            code = loaded.errorCode;
        }
    } else {
        setPicture(m_res[std::size_t(index)]);
    }
    return code;
}

void Form1::Timer1_Timer()
{
    const QTime now = SystemClock::now().time();
    m_time[0]->setValue(QVariant::fromValue<qint16>(qint16(now.hour())));
    m_time[1]->setValue(QVariant::fromValue<qint16>(qint16(now.minute())));
}

void Form1::Degit_DblClick(int index)
{
    if (index < 1 || index > 32)
        return;
    M_Degit *box = m_degit[std::size_t(index)];
    if (!box->UserSet())
        return;

    if (m_panel)
        m_panel->setEnabled(false);
    if (box->ShowSetDlg() == 1) {
        const qint16 zeroMode = box->ZeroMode(), shift = box->Shift(), fill = box->FillZero();
        for (int i = 1; i <= 32; ++i) {
            M_Degit *target = m_degit[std::size_t(i)];
            const QVariant value = target->Value();
            target->setShift(shift);
            target->setFillZero(fill);
            target->setZeroMode(zeroMode);
            // Setting the value again redraws the box under the new rules.
            target->setValue(value);
        }
    }
    if (m_panel)
        m_panel->setEnabled(true);
}

void Form1::mousePressEvent(QMouseEvent *event)
{
    // Presses that a control passes on come here too; only the surface drags.
    const bool onSurface = childAt(event->position().toPoint()) == nullptr;
    if (event->button() == Qt::LeftButton && onSurface) {
        beginSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool Form1::beginSystemMove()
{
    QWindow *window = windowHandle();
    return window && window->startSystemMove();
}

void Form1::addBoardViewEntry()
{
    // The board's right-button menu, on its face and on every control on it.
    auto *open = new QAction(QStringLiteral("拡大表示…"), this);
    open->setObjectName(QStringLiteral("actBoardView"));
    connect(open, &QAction::triggered, this, &Form1::openBoardView);
    addAction(open);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

void Form1::addRecordingEntries()
{
    // The recording belongs to the application; the board only asks for it.
    m_recordAction = new QAction(QStringLiteral("録画開始"), this);
    m_recordAction->setObjectName(QStringLiteral("actRecord"));
    connect(m_recordAction, &QAction::triggered, this, &Form1::recordToggleRequested);
    addAction(m_recordAction);
    m_stillAction = new QAction(QStringLiteral("画像として保存…"), this);
    m_stillAction->setObjectName(QStringLiteral("actStillImage"));
    connect(m_stillAction, &QAction::triggered, this, &Form1::stillImageRequested);
    addAction(m_stillAction);
}

void Form1::setRecordingShown(bool recording)
{
    m_recordAction->setText(recording ? QStringLiteral("録画停止") : QStringLiteral("録画開始"));
}

void Form1::openBoardView()
{
    if (!m_view) {
        m_view = std::make_unique<BoardView>(this);
        m_view->addMenuEntries({m_recordAction, m_stillAction});
    }
    m_view->open();
}

bool Form1::FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isFile();
}

void Form1::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
