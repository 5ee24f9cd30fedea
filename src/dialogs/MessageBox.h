#pragma once

#include <QFlags>
#include <QList>
#include <QString>

class QWidget;

// Every message box of the program goes through here, so that a test can
// answer it and read what it said without a window ever opening.
class MessageBox
{
public:
    enum Button {
        NoButton = 0,
        Ok = 0x1,
        Cancel = 0x2,
        Yes = 0x4,
        No = 0x8,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    enum Icon { NoIcon, Information, Warning, Critical, Question };

    struct Shown
    {
        QString text;
        QString title;
        Buttons buttons;
        Icon icon = NoIcon;
        Button defaultButton = NoButton;
        QString detail;
    };

    // The title every box without one of its own shows.
    static QString applicationTitle();

    // Shows a modal box and returns the button the user chose. An empty
    // title becomes the application title. Closing the box with Escape
    // answers Cancel, No or Ok, whichever of them the box has. A detail
    // text (which file, and why) is shown behind the box's details button.
    static Button show(QWidget *parent, const QString &text, const QString &title = {},
        Buttons buttons = Ok, Icon icon = NoIcon, Button defaultButton = NoButton,
        const QString &detail = {});

    // Test seam: while enabled no box opens; each call is recorded and
    // answered with the next queued answer, else with the default button,
    // else with the first button of the box.
    static void setTestMode(bool enabled);
    static void queueAnswer(Button answer);
    static const QList<Shown> &shownBoxes();
    static void clearTestState();
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MessageBox::Buttons)
