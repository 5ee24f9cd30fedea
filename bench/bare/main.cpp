// A bare Qt program with the same three windows as the fare board program:
// a frameless board of 32 labels, a hidden dialog that belongs to it, and a
// panel of 20 buttons. The start-up benchmark measures it beside the real
// program, so that both start from the same exec and the same libraries.
//
// Built twice. The plain build shows numbers in the desktop's default face.
// The KIREVO_BARE_CAPTIONS build gives the panel the kinds of control the
// real one has (two titled frames, three choices, a check box, two sliders
// and a list), with its Japanese captions in the Japanese face the real
// windows use, so that what Qt itself pays for Japanese text is on both
// sides of the comparison.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QWidget>

namespace {

#ifdef KIREVO_BARE_CAPTIONS
// The panel's captions, in the order its controls are laid out.
const char16_t *const PanelCaptions[20]
    = {u"7", u"8", u"9", u"4", u"5", u"6", u"1", u"2", u"3", u"0", u"系統", u"区間", u"リセット",
        u"表示消去", u"データ戻し", u"データ送り", u"設定...", u"ﾊﾞｰｼﾞｮﾝ", u"戻し", u"送り"};

void addPanelControls(QWidget &panel)
{
    QFont face(QStringLiteral("IPAPGothic"));
    face.setPixelSize(12);
    panel.setFont(face);
    auto *tape = new QGroupBox(QStringLiteral("音合使用不可"), &panel);
    tape->setGeometry(353, 88, 90, 82);
    auto *backlight = new QGroupBox(QStringLiteral("バックライト"), &panel);
    backlight->setGeometry(353, 2, 96, 40);
    const char16_t *const states[3] = {u"OFF", u"ON1", u"ON2"};
    for (int i = 0; i < 3; ++i) {
        auto *state = new QRadioButton(QString::fromUtf16(states[i]), backlight);
        state->setGeometry(2 + 31 * i, 19, 31, 18);
    }
    for (int i = 0; i < 2; ++i) {
        auto *caption
            = new QLabel(QString::fromUtf16(i == 0 ? u"ｽｸﾛｰﾙ速度" : u"ｽｸﾛｰﾙ間隔"), &panel);
        caption->setGeometry(450, 2 + 32 * i, 70, 14);
        auto *slider = new QScrollBar(Qt::Horizontal, &panel);
        slider->setGeometry(450, 18 + 32 * i, 116, 14);
    }
    auto *night = new QCheckBox(QStringLiteral("深夜料金"), &panel);
    night->setGeometry(450, 66, 100, 16);
    auto *preview = new QLabel(QStringLiteral("整理券プレビュー"), &panel);
    preview->setGeometry(450, 88, 120, 16);
    auto *plugins = new QComboBox(&panel);
    plugins->setGeometry(450, 144, 140, 22);
}
#endif

QString panelCaption(int i)
{
#ifdef KIREVO_BARE_CAPTIONS
    return QString::fromUtf16(PanelCaptions[i]);
#else
    return QString::number(i);
#endif
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget board(nullptr, Qt::FramelessWindowHint);
    board.setFixedSize(563, 234);
    for (int i = 0; i < 32; ++i) {
        auto *label = new QLabel(QString::number(i), &board);
        label->setGeometry((i % 16) * 35, (i / 16) * 117, 34, 116);
    }
    // Made and kept hidden, as the options dialog is.
    auto *options = new QDialog(&board);
    options->resize(638, 374);

    QWidget panel(nullptr, Qt::Tool);
    panel.setFixedSize(353, 173);
#ifdef KIREVO_BARE_CAPTIONS
    panel.setFixedSize(353 + 245, 173);
    addPanelControls(panel);
#endif
    for (int i = 0; i < 20; ++i) {
        auto *button = new QPushButton(panelCaption(i), &panel);
        button->setGeometry((i % 5) * 70, (i / 5) * 43, 68, 41);
    }
    panel.show();
    board.move(0, 0);
    board.show();
    return QApplication::exec();
}
