#include "board/Form1.h"

#include "board/BoardView.h"
#include "board/BuiltInPanel.h"
#include "board/ChimeiCtl_B.h"
#include "board/M_Degit.h"
#include "board/PanelPicture.h"
#include "board/SeirikenLabels.h"
#include "platform/Fonts.h"
#include "platform/MenuOwnerAccessible.h"
#include "platform/SystemClock.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QWindow>

#include <cmath>

namespace {

// The fare caption stands at the right of the top band, just left of the
// page mark, clear of the caption the board's face has printed at its left.
QRect fareCaptionRect(const BoardModel &m)
{
    const QRect mark = m.pageMarkRect();
    const int width = 240;
    return {mark.left() - 6 - width, mark.top(), width, mark.height()};
}

// What the window shows where the panel picture does not reach.
const QColor kBackgroundGrey(0xc0, 0xc0, 0xc0);

QFont labelFont()
{
    QFont font(Fonts::installedFace(Fonts::pGothic()));
    font.setPointSize(12);
    font.setBold(true);
    return font;
}

// A label's text as a listener hears it: half-width, without the blanks
// that space a word out, a number without its leading zero.
QString spokenTicket(const QString &text)
{
    QString plain;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            plain.append(QChar(char16_t(u - 0xFEE0)));
        else if (u != u' ' && u != u'\u3000')
            plain.append(c);
    }
    bool number = false;
    const int n = plain.toInt(&number);
    return number ? QString::number(n) : plain;
}

void setLabelText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
    const QString ticket = spokenTicket(text);
    label->setAccessibleName(ticket.isEmpty() ? QStringLiteral("整理券番号（空欄）")
                                              : QStringLiteral("整理券番号 %1").arg(ticket));
}

const QVariantMap &fareBoxProperties()
{
    static const QVariantMap properties {{QStringLiteral("Keta"), 3},
        {QStringLiteral("DegitSize"), 1}, {QStringLiteral("DegitStyle"), 1}};
    return properties;
}

} // namespace

Form1::Form1(QWidget *parent)
    : QWidget(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(BuiltInPanel::boardSize());

    for (int i = 0; i <= 32; ++i) {
        // Created from the layout's stored properties: no repaint until
        // start-up blanks the boxes.
        M_Degit *box = makeBox(i);
        QLabel *label = makeLabel(i);
        if (i == 0) {
            box->resize(BuiltInPanel::fareBoxRect(1).size());
            box->hide();
            label->hide();
            continue;
        }
        box->setGeometry(BuiltInPanel::fareBoxRect(i));
        label->setGeometry(BuiltInPanel::labelRect(i));
    }
    setLabelColour(Qt::white);
    // The labels read 1 to 32 until the options give a numbering.
    writeLabels();

    for (int i = 0; i < 2; ++i) {
        auto *clock = new M_Degit(QVariantMap {{QStringLiteral("Keta"), 2}}, this);
        clock->setGeometry(BuiltInPanel::clockRect(i));
        clock->setAccessibleName(i == 0 ? QStringLiteral("時計の時") : QStringLiteral("時計の分"));
        clock->hide();
        m_time[std::size_t(i)] = clock;
    }

    m_chimei = new ChimeiCtl_B(this);
    m_chimei->setGeometry(BuiltInPanel::stopNameRect());

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &Form1::Timer1_Timer);

    m_pageMark = new QLabel(this);
    m_pageMark->setObjectName(QStringLiteral("pageMark"));
    QFont markFont(Fonts::installedFace(Fonts::pGothic()));
    markFont.setPixelSize(13);
    markFont.setBold(true);
    m_pageMark->setFont(markFont);
    m_pageMark->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette markPalette = m_pageMark->palette();
    markPalette.setColor(QPalette::WindowText, QColor(0xf8, 0xd2, 0x72));
    m_pageMark->setPalette(markPalette);
    m_pageMark->setGeometry(model().pageMarkRect());
    m_pageMark->hide();

    m_fareCaption = new QLabel(this);
    m_fareCaption->setObjectName(QStringLiteral("fareCaption"));
    m_fareCaption->setFont(markFont);
    m_fareCaption->setTextFormat(Qt::RichText);
    m_fareCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fareCaption->setGeometry(fareCaptionRect(model()));
    m_fareCaption->hide();
    m_turnTimer.setSingleShot(true);
    connect(&m_turnTimer, &QTimer::timeout, this, &Form1::advanceFareTurn);

    m_res[0] = BuiltInPanel::picture();
    m_modelPictures[BoardModel::Id::Standard32] = m_res[0];
    redrawFace();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("BoardMenu"));
    m_menu->setAccessibleName(QStringLiteral("運賃表示器のメニュー"));
    MenuOwnerAccessible::exposeMenusOf(this);
    addBoardViewEntry();
    addBoardModelEntries();
    addFareDisplayEntries();
    addRecordingEntries();
    addHelpEntries();
}

M_Degit *Form1::makeBox(int i)
{
    auto *box = new M_Degit(fareBoxProperties(), this);
    box->setObjectName(QStringLiteral("Degit(%1)").arg(i));
    box->setDarkDescription(QStringLiteral("消灯"));
    if (m_degit.size() <= std::size_t(i))
        m_degit.resize(std::size_t(i) + 1);
    m_degit[std::size_t(i)] = box;
    if (i > 0)
        connect(box, &M_Degit::DblClick, this, [this, i] { Degit_DblClick(i); });
    return box;
}

QLabel *Form1::makeLabel(int i)
{
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("lblSeiriNum(%1)").arg(i));
    label->setFont(labelFont());
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setAutoFillBackground(false);
    if (m_label.size() <= std::size_t(i))
        m_label.resize(std::size_t(i) + 1);
    m_label[std::size_t(i)] = label;
    return label;
}

void Form1::nameBox(int i)
{
    const QString ticket = spokenTicket(m_label[std::size_t(i)]->text());
    m_degit[std::size_t(i)]->setAccessibleName(ticket.isEmpty()
            ? QStringLiteral("%1 番目の運賃").arg(i)
            : QStringLiteral("整理券 %1 の運賃").arg(ticket));
}

void Form1::writeLabels()
{
    const int count = boxCount();
    const SeirikenLabels texts
        = SeirikenLabels::forStyle(m_labelStyle, m_labelPad, count, m_labelPage * count);
    for (int i = 1; i <= count; ++i) {
        if (const auto text = texts.text(i))
            setLabelText(m_label[std::size_t(i)], *text);
        else if (m_label[std::size_t(i)]->accessibleName().isEmpty())
            setLabelText(m_label[std::size_t(i)], m_label[std::size_t(i)]->text());
        nameBox(i);
    }
}

void Form1::showPage(int page, int pageCount)
{
    if (pageCount > 1) {
        const QString mark = BoardPages::mark(page, pageCount);
        if (m_pageMark->text() != mark) {
            m_pageMark->setText(mark);
            m_pageMark->setAccessibleName(QStringLiteral("ページ %1").arg(mark));
        }
        m_pageMark->show();
    } else {
        m_pageMark->hide();
    }
    if (page == m_labelPage)
        return;
    m_labelPage = page;
    writeLabels();
}

QImage Form1::modelPicture(BoardModel::Id id)
{
    auto found = m_modelPictures.find(id);
    if (found != m_modelPictures.end())
        return found->second;
    // Drawn once per model, the first time it is chosen.
    const BoardModel m = BoardModel::of(id);
    BuiltInPanel::Layout layout;
    layout.size = m.boardSize();
    for (int i = 1; i <= m.boxCount(); ++i) {
        layout.boxes.append(m.fareBoxRect(i));
        layout.labels.append(m.labelRect(i));
    }
    layout.stopName = m.stopNameRect();
    const QImage picture = BuiltInPanel::draw(layout).convertToFormat(QImage::Format_RGB32);
    m_modelPictures[id] = picture;
    return picture;
}

void Form1::setModel(BoardModel::Id id)
{
    if (id == m_modelId)
        return;
    const int oldCount = boxCount();
    m_modelId = id;
    const BoardModel m = model();
    const int count = m.boxCount();

    // A smaller model lets its last boxes go; they may be in the middle of
    // handling the very menu that chose the model, so they go later.
    for (int i = oldCount; i > count; --i) {
        for (QWidget *w : {static_cast<QWidget *>(m_degit[std::size_t(i)]),
                 static_cast<QWidget *>(m_label[std::size_t(i)])}) {
            w->hide();
            w->deleteLater();
        }
    }
    m_degit.resize(std::size_t(std::min(oldCount, count)) + 1);
    m_label.resize(std::size_t(std::min(oldCount, count)) + 1);

    const M_Degit *pattern = m_degit[1];
    const QLabel *firstLabel = m_label[1];
    const QLabel *plainLabel = m_label[2];
    for (int i = oldCount + 1; i <= count; ++i) {
        M_Degit *box = makeBox(i);
        const M_Degit *rules = m_degit[std::size_t((i - 1) % 32 + 1)];
        box->setZeroMode(rules->ZeroMode());
        box->setShift(rules->Shift());
        box->setFillZero(rules->FillZero());
        box->setUserSet(pattern->UserSet());
        box->setColours(pattern->BackColor(), pattern->BaseForeColor(), pattern->DegitForeColor());
        applyFareLayout(box);
        box->ResetDegit(false);
        // A child made after its window is shown stays hidden until told.
        box->show();
        QLabel *label = makeLabel(i);
        label->setFont(plainLabel->font());
        label->setPalette(plainLabel->palette());
        label->setVisible(!firstLabel->isHidden());
    }

    setFixedSize(m.boardSize());
    placePieces();
    const QImage picture = modelPicture(id);
    for (QImage &res : m_res)
        res = picture;
    setPicture(picture);
    m_labelPage = 0;
    writeLabels();
    if (m_rounded)
        applyRoundedOutline();
    // The choice shows in the menus whoever made it.
    showModelChoice(id, m_pagesAction && m_pagesAction->isChecked());
}

void Form1::placePieces()
{
    const BoardModel m = model();
    const QLabel *first = m_label[1];
    const int firstOffset = first->y() - BuiltInPanel::labelRect(1).y();
    for (int i = 1; i <= boxCount(); ++i) {
        m_degit[std::size_t(i)]->setGeometry(m.fareBoxRect(i));
        m_label[std::size_t(i)]->setGeometry(m.labelRect(i));
    }
    // Label 1 keeps the pixel its numbering style gave it.
    m_label[1]->move(m_label[1]->x(), m.labelRect(1).y() + firstOffset);
    m_chimei->setGeometry(m.stopNameRect());
    m_pageMark->setGeometry(m.pageMarkRect());
    m_fareCaption->setGeometry(fareCaptionRect(m));
}

Form1::~Form1() = default;

bool Form1::showsSecondFare() const
{
    return m_fareChoice != FareDisplay::Choice::CashOnly && m_secondAvailable;
}

void Form1::applyFareLayout(M_Degit *box) const
{
    const bool twoKinds = m_fareChoice != FareDisplay::Choice::CashOnly;
    box->setFareLayout({m_fourDigits, twoKinds && m_fareRows == FareDisplay::Rows::Two});
    const std::optional<FareKinds::Kind> second = FareDisplay::secondKind(m_fareChoice);
    if (showsSecondFare() && second)
        box->setFareCaptions(FareKinds::caption(FareKinds::Kind::Cash), FareKinds::caption(*second));
    else
        box->setFareCaptions(QString(), QString());
    box->setSecondInFront(m_secondInFront && showsSecondFare());
}

void Form1::setFareDisplay(
    FareDisplay::Choice choice, FareDisplay::Rows rows, bool fourDigits, bool secondAvailable)
{
    m_fareChoice = choice;
    m_fareRows = rows;
    m_fourDigits = fourDigits;
    m_secondAvailable = secondAvailable;
    const bool turns = showsSecondFare() && rows == FareDisplay::Rows::Turns;
    m_secondInFront = turns && FareDisplay::secondInFront(SystemClock::elapsedMs());
    for (int i = 1; i <= boxCount(); ++i)
        applyFareLayout(m_degit[std::size_t(i)]);
    writeFareCaption();
    if (turns)
        advanceFareTurn();
    else
        m_turnTimer.stop();
    showFareChoice(choice, rows, fourDigits);
}

void Form1::setFaresLit(bool lit)
{
    m_faresLit = lit;
    writeFareCaption();
}

void Form1::writeFareCaption()
{
    const std::optional<FareKinds::Kind> second = FareDisplay::secondKind(m_fareChoice);
    if (!second || !m_faresLit) {
        m_fareCaption->hide();
        return;
    }
    const QString first = FareKinds::caption(FareKinds::Kind::Cash);
    const QString other = FareKinds::caption(*second);
    QString text;
    QString spoken;
    if (!showsSecondFare()) {
        // The route has no second kind: the boxes show cash alone and say so.
        text = QStringLiteral("<span style=\"color:#f8d272\">%1</span>").arg(first);
        spoken = QStringLiteral("運賃の表示 %1").arg(first);
    } else if (m_fareRows == FareDisplay::Rows::Two) {
        text = QStringLiteral("<span style=\"color:#f8d272\">上段 %1　下段 %2</span>")
                   .arg(first, other);
        spoken = QStringLiteral("運賃の表示 上段 %1 下段 %2").arg(first, other);
    } else {
        // The kind in front is lit, the other dim, as the lamps of a board.
        const QString lit = QStringLiteral("<span style=\"color:#f8d272\">%1</span>");
        const QString dim = QStringLiteral("<span style=\"color:#5a5040\">%1</span>");
        text = (m_secondInFront ? dim : lit).arg(first) + QStringLiteral("　")
            + (m_secondInFront ? lit : dim).arg(other);
        spoken = QStringLiteral("表示中の運賃 %1").arg(m_secondInFront ? other : first);
    }
    if (m_fareCaption->text() != text)
        m_fareCaption->setText(text);
    m_fareCaption->setAccessibleName(spoken);
    m_fareCaption->show();
}

void Form1::advanceFareTurn()
{
    if (!showsSecondFare() || m_fareRows != FareDisplay::Rows::Turns) {
        m_turnTimer.stop();
        return;
    }
    const qint64 now = SystemClock::elapsedMs();
    const bool second = FareDisplay::secondInFront(now);
    if (second != m_secondInFront) {
        m_secondInFront = second;
        for (int i = 1; i <= boxCount(); ++i)
            m_degit[std::size_t(i)]->setSecondInFront(second);
        writeFareCaption();
    }
    // A video drives the clock itself and steps the turns frame by frame.
    if (!SystemClock::elapsedIsDriven())
        m_turnTimer.start(int(std::max<qint64>(1, FareDisplay::nextTurnMs(now) - now)));
}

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
    m_rounded = true;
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
    // The top is counted from the board's top; every model's first row of
    // labels stands where the standard board's does.
    first->move(first->x(), model().labelRect(1).y() + texts.firstLabelTop() - 26);

    m_labelStyle = style;
    m_labelPad = pad;
    writeLabels();
}

void Form1::setLabelColour(const QColor &colour)
{
    for (int i = 1; i <= boxCount(); ++i) {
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
    if (index < 1 || index > boxCount())
        return;
    M_Degit *box = m_degit[std::size_t(index)];
    if (!box->UserSet())
        return;

    if (m_panel)
        m_panel->setEnabled(false);
    if (box->ShowSetDlg() == 1) {
        const qint16 zeroMode = box->ZeroMode(), shift = box->Shift(), fill = box->FillZero();
        for (int i = 1; i <= boxCount(); ++i) {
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

    auto *routes = new QAction(QStringLiteral("路線一覧…"), this);
    routes->setObjectName(QStringLiteral("actRouteList"));
    connect(routes, &QAction::triggered, this, &Form1::routeListRequested);
    addAction(routes);

    auto *printTable = new QAction(QStringLiteral("運賃表を印刷…"), this);
    printTable->setObjectName(QStringLiteral("actPrintFareTable"));
    connect(printTable, &QAction::triggered, this, &Form1::fareTablePrintRequested);
    addAction(printTable);
    auto *announcements = new QAction(QStringLiteral("放送を編集…"), this);
    announcements->setObjectName(QStringLiteral("actAnnouncementEditor"));
    connect(announcements, &QAction::triggered, this, &Form1::announcementEditRequested);
    addAction(announcements);
    auto *fares = new QAction(QStringLiteral("運賃を編集…"), this);
    fares->setObjectName(QStringLiteral("actFareEditor"));
    connect(fares, &QAction::triggered, this, &Form1::fareEditorRequested);
    addAction(fares);
}

void Form1::addBoardModelEntries()
{
    // The board's model and its pages, in the same right-button menu; the
    // owner applies a choice, so that it waits for a refresh in progress.
    auto *models = new QMenu(QStringLiteral("表示器の種類"), this);
    models->setObjectName(QStringLiteral("menuBoardModels"));
    // A reader names an open menu by its own name, not by its entry's text.
    models->setAccessibleName(models->title());
    m_modelGroup = new QActionGroup(this);
    m_modelGroup->setExclusive(true);
    for (BoardModel::Id id : BoardModel::all()) {
        const BoardModel m = BoardModel::of(id);
        QAction *choice = models->addAction(m.name());
        choice->setObjectName(QStringLiteral("actModel_%1").arg(m.key()));
        choice->setCheckable(true);
        choice->setChecked(id == m_modelId);
        choice->setData(int(id));
        choice->setActionGroup(m_modelGroup);
        connect(choice, &QAction::toggled, this, [this, id](bool on) {
            if (on)
                emit modelRequested(id);
        });
    }
    QAction *modelsEntry = models->menuAction();
    modelsEntry->setObjectName(QStringLiteral("actBoardModels"));
    addAction(modelsEntry);

    m_pagesAction = new QAction(QStringLiteral("ページ切り替え"), this);
    m_pagesAction->setObjectName(QStringLiteral("actPages"));
    m_pagesAction->setCheckable(true);
    m_pagesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // The keys work from the panel and the large view as well.
    m_pagesAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_pagesAction, &QAction::toggled, this, &Form1::pagesRequested);
    addAction(m_pagesAction);

    auto *dialog = new QAction(QStringLiteral("表示器とページの設定…"), this);
    dialog->setObjectName(QStringLiteral("actBoardModelDialog"));
    dialog->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    dialog->setShortcutContext(Qt::ApplicationShortcut);
    connect(dialog, &QAction::triggered, this, &Form1::modelDialogRequested);
    addAction(dialog);
}

void Form1::showModelChoice(BoardModel::Id id, bool pages)
{
    // Showing the state is no choice of the user's; nothing may fire.
    for (QAction *choice : m_modelGroup->actions()) {
        const QSignalBlocker blocker(choice);
        choice->setChecked(choice->data().toInt() == int(id));
    }
    const QSignalBlocker blocker(m_pagesAction);
    m_pagesAction->setChecked(pages);
}

void Form1::addFareDisplayEntries()
{
    // The fares the boxes show, and how; the owner applies and keeps a choice.
    auto *menu = new QMenu(QStringLiteral("運賃の表示"), this);
    menu->setObjectName(QStringLiteral("menuFareDisplay"));
    menu->setAccessibleName(menu->title());
    m_fareGroup = new QActionGroup(this);
    m_fareGroup->setExclusive(true);
    for (FareDisplay::Choice choice : {FareDisplay::Choice::CashOnly, FareDisplay::Choice::CashIc,
             FareDisplay::Choice::AdultChild}) {
        QAction *entry = menu->addAction(FareDisplay::name(choice));
        entry->setObjectName(QStringLiteral("actFares_%1").arg(FareDisplay::key(choice)));
        entry->setCheckable(true);
        entry->setChecked(choice == m_fareChoice);
        entry->setData(int(choice));
        entry->setActionGroup(m_fareGroup);
        connect(entry, &QAction::toggled, this, [this, choice](bool on) {
            if (on)
                emit fareChoiceRequested(choice);
        });
    }
    menu->addSeparator();
    m_fareRowsGroup = new QActionGroup(this);
    m_fareRowsGroup->setExclusive(true);
    for (FareDisplay::Rows rows : {FareDisplay::Rows::Two, FareDisplay::Rows::Turns}) {
        QAction *entry = menu->addAction(FareDisplay::name(rows));
        entry->setObjectName(QStringLiteral("actFareRows_%1").arg(FareDisplay::key(rows)));
        entry->setCheckable(true);
        entry->setChecked(rows == m_fareRows);
        entry->setData(int(rows));
        entry->setActionGroup(m_fareRowsGroup);
        connect(entry, &QAction::toggled, this, [this, rows](bool on) {
            if (on)
                emit fareRowsRequested(rows);
        });
    }
    menu->addSeparator();
    m_fourDigitsAction = menu->addAction(QStringLiteral("4 けた表示"));
    m_fourDigitsAction->setObjectName(QStringLiteral("actFourDigits"));
    m_fourDigitsAction->setCheckable(true);
    connect(m_fourDigitsAction, &QAction::toggled, this, &Form1::fourDigitsRequested);
    QAction *entry = menu->menuAction();
    entry->setObjectName(QStringLiteral("actFareDisplay"));
    addAction(entry);
}

void Form1::showFareChoice(FareDisplay::Choice choice, FareDisplay::Rows rows, bool fourDigits)
{
    // Showing the state is no choice of the user's; nothing may fire.
    for (QAction *entry : m_fareGroup->actions()) {
        const QSignalBlocker blocker(entry);
        entry->setChecked(entry->data().toInt() == int(choice));
    }
    for (QAction *entry : m_fareRowsGroup->actions()) {
        const QSignalBlocker blocker(entry);
        entry->setChecked(entry->data().toInt() == int(rows));
        // How two kinds show means nothing while one does.
        entry->setEnabled(choice != FareDisplay::Choice::CashOnly);
    }
    const QSignalBlocker blocker(m_fourDigitsAction);
    m_fourDigitsAction->setChecked(fourDigits);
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
    m_videoExportAction = new QAction(QStringLiteral("動画を書き出す…"), this);
    m_videoExportAction->setObjectName(QStringLiteral("actVideoExport"));
    connect(m_videoExportAction, &QAction::triggered, this, &Form1::videoExportRequested);
    addAction(m_videoExportAction);
    // The web panel's server belongs to the application too.
    auto *web = new QAction(QStringLiteral("Web パネル…"), this);
    web->setObjectName(QStringLiteral("actWebPanel"));
    connect(web, &QAction::triggered, this, &Form1::webPanelRequested);
    addAction(web);
    addRecordingChoices();
}

void Form1::addRecordingChoices()
{
    // The live recording's scale and frame rate; 0 is the automatic scale:
    // the large view's factor when the recording starts from it, else ×2.
    auto *menu = new QMenu(QStringLiteral("録画の設定"), this);
    menu->setObjectName(QStringLiteral("menuRecordSettings"));
    menu->setAccessibleName(menu->title());
    m_recordScaleGroup = new QActionGroup(this);
    for (int k = 0; k <= 4; ++k) {
        QAction *choice = menu->addAction(k == 0 ? QStringLiteral("倍率: 自動")
                                                 : QStringLiteral("倍率: ×%1").arg(k));
        choice->setObjectName(QStringLiteral("actRecordScale%1").arg(k));
        choice->setCheckable(true);
        choice->setData(k);
        choice->setActionGroup(m_recordScaleGroup);
    }
    // Triggered, not toggled: showing the state is no choice of the user's.
    connect(m_recordScaleGroup, &QActionGroup::triggered, this,
        [this](QAction *choice) { emit recordScaleRequested(choice->data().toInt()); });
    menu->addSeparator();
    m_recordFpsGroup = new QActionGroup(this);
    for (const int fps : {30, 60}) {
        QAction *choice = menu->addAction(QStringLiteral("毎秒 %1 コマ").arg(fps));
        choice->setObjectName(QStringLiteral("actRecordFps%1").arg(fps));
        choice->setCheckable(true);
        choice->setData(fps);
        choice->setActionGroup(m_recordFpsGroup);
    }
    connect(m_recordFpsGroup, &QActionGroup::triggered, this,
        [this](QAction *choice) { emit recordFpsRequested(choice->data().toInt()); });
    showRecordingChoice(0, 30);
    m_recordSettingsAction = menu->menuAction();
    m_recordSettingsAction->setObjectName(QStringLiteral("actRecordSettings"));
    addAction(m_recordSettingsAction);
}

void Form1::showRecordingChoice(int scale, int fps)
{
    for (QActionGroup *group : {m_recordScaleGroup, m_recordFpsGroup}) {
        const int value = group == m_recordFpsGroup ? fps : scale;
        for (QAction *choice : group->actions()) {
            if (choice->data().toInt() == value)
                choice->setChecked(true);
        }
    }
}

void Form1::addHelpEntries()
{
    // The help belongs to the application; the board's menu only asks for it.
    auto *help = new QMenu(QStringLiteral("ヘルプ"), this);
    help->setObjectName(QStringLiteral("menuHelp"));
    help->setAccessibleName(help->title());
    QAction *contents = help->addAction(QStringLiteral("ヘルプ…\tF1"));
    contents->setObjectName(QStringLiteral("actHelp"));
    connect(contents, &QAction::triggered, this, &Form1::helpRequested);
    QAction *keys = help->addAction(QStringLiteral("キー一覧…"));
    keys->setObjectName(QStringLiteral("actKeyTable"));
    connect(keys, &QAction::triggered, this, &Form1::keyTableRequested);
    QAction *about = help->addAction(QStringLiteral("バージョン情報…"));
    about->setObjectName(QStringLiteral("actAbout"));
    connect(about, &QAction::triggered, this, &Form1::aboutRequested);
    QAction *entry = help->menuAction();
    entry->setObjectName(QStringLiteral("actHelpMenu"));
    addAction(entry);
}

void Form1::setRecordingShown(bool recording)
{
    m_recordAction->setText(recording ? QStringLiteral("録画停止") : QStringLiteral("録画開始"));
}

void Form1::openBoardView()
{
    if (!m_view) {
        m_view = std::make_unique<BoardView>(this);
        connect(m_view.get(), &BoardView::routeListRequested, this, &Form1::routeListRequested);
        m_view->addMenuEntries(
            {m_recordAction, m_recordSettingsAction, m_stillAction, m_videoExportAction});
        emit boardViewCreated(m_view.get());
    }
    m_view->open();
}

void Form1::openMenu(const QPoint &globalPos, bool fromKeyboard)
{
    // Built from the board's actions as they stand, so that every entry
    // added to the board shows, in the order it was added.
    m_menu->clear();
    m_menu->addActions(actions());
    MenuOwnerAccessible::popup(m_menu, globalPos, fromKeyboard);
}

void Form1::openMenuFromKeyboard()
{
    openMenu(mapToGlobal(rect().center()), true);
}

void Form1::contextMenuEvent(QContextMenuEvent *event)
{
    // The right button on the face or on any control on it, or the menu key.
    if (event->reason() == QContextMenuEvent::Mouse)
        openMenu(event->globalPos(), false);
    else
        openMenuFromKeyboard();
    event->accept();
}

void Form1::keyPressEvent(QKeyEvent *event)
{
    // Shift+F10, the other usual key for a menu, arrives as a plain key.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        openMenuFromKeyboard();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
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
