/*
 * Builds the form that edits a BoardModelSettings value: a list of models, a check box for pages
 * and a spin box for the interval. setValues fills the controls and values reads them back into a
 * new struct; neither saves anything. The constructor ends by filling in the defaults, so values
 * works before the first setValues.
 */
#include "board/BoardModelDialog.h"

#include "dialogs/OkCancelButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

BoardModelDialog::BoardModelDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BoardModelDialog"));
    setWindowTitle(QStringLiteral("表示器とページの設定"));

    cmbModel = new QComboBox(this);
    cmbModel->setObjectName(QStringLiteral("cmbModel"));
    // Each item carries its Id as data, so lookups depend on neither the list order nor the shown
    // name.
    for (BoardModel::Id id : BoardModel::all())
        cmbModel->addItem(BoardModel::of(id).name(), int(id));
    cmbModel->setAccessibleName(QStringLiteral("表示器の種類"));

    chkPages = new QCheckBox(
        QStringLiteral("整理券番号が運賃の数より多い系統はページを切り替える(&P)"), this);
    chkPages->setObjectName(QStringLiteral("chkPages"));

    spnSeconds = new QSpinBox(this);
    spnSeconds->setObjectName(QStringLiteral("spnSeconds"));
    spnSeconds->setRange(PageTurner::MinSeconds, PageTurner::MaxSeconds);
    spnSeconds->setSuffix(QStringLiteral(" 秒"));
    spnSeconds->setAccessibleName(QStringLiteral("ページを切り替える間隔（秒）"));
    // The interval means something only while pages turn.
    connect(chkPages, &QCheckBox::toggled, spnSeconds, &QWidget::setEnabled);

    auto *form = new QFormLayout;
    auto *modelLabel = new QLabel(QStringLiteral("表示器の種類(&K)："), this);
    modelLabel->setBuddy(cmbModel);
    form->addRow(modelLabel, cmbModel);
    form->addRow(chkPages);
    auto *secondsLabel = new QLabel(QStringLiteral("切り替えの間隔(&I)："), this);
    secondsLabel->setBuddy(spnSeconds);
    form->addRow(secondsLabel, spnSeconds);

    const OkCancelButtons buttons = OkCancelButtons::make(this);
    ok = buttons.ok;
    cancel = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons.box);
    // Comes last because setValues touches all three inputs.
    setValues(BoardModelSettings {});
}

void BoardModelDialog::setValues(const BoardModelSettings &values)
{
    cmbModel->setCurrentIndex(cmbModel->findData(int(values.model)));
    chkPages->setChecked(values.pages);
    spnSeconds->setValue(values.pageSeconds);
    // Set directly as well, because toggled fires only on a change: a box already unchecked would
    // leave the interval enabled.
    spnSeconds->setEnabled(values.pages);
}

BoardModelSettings BoardModelDialog::values() const
{
    BoardModelSettings v;
    const QVariant model = cmbModel->currentData();
    // With no item selected the data is invalid, and the model stays Standard32.
    if (model.isValid())
        v.model = BoardModel::Id(model.toInt());
    v.pages = chkPages->isChecked();
    v.pageSeconds = spnSeconds->value();
    return v;
}
