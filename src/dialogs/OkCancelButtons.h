#pragma once

#include <QDialogButtonBox>

class QDialog;
class QPushButton;

// The OK and キャンセル row of our own dialogs: OK is the default button,
// and the two accept and reject the dialog.
struct OkCancelButtons
{
    QDialogButtonBox *box = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;

    static OkCancelButtons make(QDialog *dialog);
};
