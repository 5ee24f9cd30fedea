#include "panel/LongRouteNotice.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

LongRouteNotice::LongRouteNotice(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("LongRouteNotice"));
    setWindowTitle(QStringLiteral("お知らせ"));
    // Shown while the driver works the panel: the panel keeps the keyboard.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowModality(Qt::NonModal);

    message = new QLabel(this);
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);
    message->setTextFormat(Qt::PlainText);
    message->setMinimumWidth(360);

    cmdModel = new QPushButton(this);
    cmdModel->setObjectName(QStringLiteral("cmdModel"));
    cmdPages = new QPushButton(QStringLiteral("ページ切り替えを入れる(&P)"), this);
    cmdPages->setObjectName(QStringLiteral("cmdPages"));
    cmdFourDigits = new QPushButton(QStringLiteral("運賃を 4 けたにする(&D)"), this);
    cmdFourDigits->setObjectName(QStringLiteral("cmdFourDigits"));
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    for (QPushButton *b : {cmdModel, cmdPages, cmdFourDigits, cmdClose}) {
        b->setAutoDefault(false);
        // A click answers without taking the keyboard from the panel.
        b->setFocusPolicy(Qt::NoFocus);
    }

    connect(cmdModel, &QPushButton::clicked, this, [this] {
        answered();
        emit modelChosen();
    });
    connect(cmdPages, &QPushButton::clicked, this, [this] {
        answered();
        emit pagesChosen();
    });
    connect(cmdFourDigits, &QPushButton::clicked, this, [this] {
        answered();
        emit fourDigitsChosen();
    });
    connect(cmdClose, &QPushButton::clicked, this, &LongRouteNotice::answered);

    // The keyboard stays with the panel, so the answers' keys live there,
    // working only while the notice is on the screen.
    if (parent) {
        const auto answerKey = [this, parent](QKeySequence keys, QPushButton *button) {
            auto *key = new QShortcut(keys, parent);
            key->setEnabled(false);
            connect(key, &QShortcut::activated, button, &QPushButton::click);
            key->setProperty("fourDigits", button == cmdFourDigits);
            m_keys.append(key);
        };
        answerKey(QKeySequence(Qt::ALT | Qt::Key_M), cmdModel);
        answerKey(QKeySequence(Qt::ALT | Qt::Key_P), cmdPages);
        answerKey(QKeySequence(Qt::ALT | Qt::Key_D), cmdFourDigits);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdModel);
    buttons->addWidget(cmdPages);
    buttons->addWidget(cmdFourDigits);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(message);
    layout->addLayout(buttons);
}

void LongRouteNotice::showAdvice(const QString &text, const QString &modelName, bool fourDigits)
{
    cmdModel->setText(QStringLiteral("表示器を「%1」にする(&M)").arg(modelName));
    present(text, true, fourDigits);
}

void LongRouteNotice::showNote(const QString &text, bool fourDigits)
{
    present(text, false, fourDigits);
}

void LongRouteNotice::present(const QString &text, bool offers, bool fourDigits)
{
    message->setText(text);
    setAccessibleDescription(text);
    cmdModel->setVisible(offers);
    cmdPages->setVisible(offers);
    cmdFourDigits->setVisible(fourDigits);
    adjustSize();
    // Beside the panel, where the driver looks, clear of the board's fares
    // it talks about, inside the screen.
    const QWidget *panel = parentWidget();
    const QScreen *where = panel ? panel->screen() : QGuiApplication::primaryScreen();
    if (where) {
        const QRect area = where->availableGeometry();
        QList<QRect> avoid;
        if (panel)
            avoid.append(panel->frameGeometry());
        if (m_clearOf && m_clearOf->isVisible())
            avoid.append(m_clearOf->frameGeometry());
        const QRect anchor = panel ? panel->frameGeometry() : QRect(area.center(), QSize(1, 1));
        // Before its first showing the window manager has not framed the
        // notice yet; it frames it as it framed the panel.
        QSize size = frameGeometry().size();
        if (panel && size == this->size())
            size += panel->frameGeometry().size() - panel->size();
        move(placeBeside(size, area, anchor, avoid));
    }
    // The answers' keys work only while their buttons are offered.
    for (QShortcut *key : std::as_const(m_keys))
        key->setEnabled(key->property("fourDigits").toBool() ? fourDigits : offers);
    show();
    raise();
}

QPoint LongRouteNotice::placeBeside(
    const QSize &size, const QRect &screen, const QRect &anchor, const QList<QRect> &avoid)
{
    constexpr int Gap = 8;
    const auto inside = [&](QPoint at) {
        const int x = std::clamp(at.x(), screen.left(),
            std::max(screen.left(), screen.left() + screen.width() - size.width()));
        const int y = std::clamp(at.y(), screen.top(),
            std::max(screen.top(), screen.top() + screen.height() - size.height()));
        return QPoint(x, y);
    };
    const auto overlap = [&](QPoint at) {
        qint64 area = 0;
        for (const QRect &r : avoid) {
            const QRect both = r.intersected(QRect(at, size));
            area += qint64(both.width()) * both.height();
        }
        return area;
    };
    // Around the panel first, then around each window to keep clear of.
    QList<QRect> around {anchor};
    around.append(avoid);
    QList<QPoint> candidates;
    for (const QRect &r : std::as_const(around)) {
        candidates.append({r.left(), r.top() - size.height() - Gap});
        candidates.append({r.left(), r.bottom() + 1 + Gap});
        candidates.append({r.right() + 1 + Gap, r.top()});
        candidates.append({r.left() - size.width() - Gap, r.top()});
    }
    QPoint best = inside(candidates.first());
    qint64 bestOverlap = overlap(best);
    for (const QPoint &c : std::as_const(candidates)) {
        const QPoint at = inside(c);
        const qint64 o = overlap(at);
        if (o < bestOverlap) {
            best = at;
            bestOverlap = o;
        }
        if (o == 0)
            break;
    }
    return best;
}

void LongRouteNotice::answered()
{
    for (QShortcut *key : std::as_const(m_keys))
        key->setEnabled(false);
    hide();
    // A click put the window manager's focus on the notice; the panel gets
    // it back, not whatever window stands under the notice.
    if (QWidget *panel = parentWidget(); panel && panel->isVisible())
        panel->activateWindow();
}

QString LongRouteNotice::text() const
{
    return message->text();
}

void LongRouteNotice::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        answered();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
