// A bare Qt program with the same three windows as the fare board program:
// a frameless board of 32 labels, a hidden dialog that belongs to it, and a
// panel of 20 buttons. The start-up benchmark measures it beside the real
// program, so that both start from the same exec and the same libraries.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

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
    for (int i = 0; i < 20; ++i) {
        auto *button = new QPushButton(QString::number(i), &panel);
        button->setGeometry((i % 5) * 70, (i / 5) * 43, 68, 41);
    }
    panel.show();
    board.move(0, 0);
    board.show();
    return QApplication::exec();
}
