#pragma once

#include "board/BoardModelSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

// The small dialog of the board's model and its pages, opened from the
// board's right-button menu. It only edits values; whoever opened it
// applies them when it is accepted.
class BoardModelDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BoardModelDialog(QWidget *parent = nullptr);

    void setValues(const BoardModelSettings &values);
    BoardModelSettings values() const;

    QComboBox *cmbModel = nullptr;
    QCheckBox *chkPages = nullptr;
    QSpinBox *spnSeconds = nullptr;
    // The rules for fares a route's data does not hold.
    QCheckBox *chkChildRule = nullptr;
    QCheckBox *chkIcRule = nullptr;
    // The fares the boxes show, how two kinds show, and four digits.
    QComboBox *cmbFares = nullptr;
    QComboBox *cmbFareRows = nullptr;
    QCheckBox *chkFourDigits = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *cancel = nullptr;
};
