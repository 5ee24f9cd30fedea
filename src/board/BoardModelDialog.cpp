/*
 * Builds the form once in the constructor, then carries a BoardModelSettings into it and out
 * again. Each combo box entry holds its enum value as item data, so setValues() finds an entry by
 * value and values() casts it back, whatever the order of the entries. Signals grey out the fields
 * that depend on another one, and setValues() sets the same states directly. Nothing here touches
 * the configuration file.
 */
#include "board/BoardModelDialog.h"

#include "dialogs/OkCancelButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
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
    // The entries follow BoardModel::all(), so a model added there is offered here as well.
    for (BoardModel::Id id : BoardModel::all())
        cmbModel->addItem(BoardModel::of(id).name(), int(id));
    cmbModel->setAccessibleName(QStringLiteral("表示器の種類"));

    chkPages = new QCheckBox(
        QStringLiteral("整理券番号が運賃の数より多い系統はページを切り替える(&P)"), this);
    chkPages->setObjectName(QStringLiteral("chkPages"));

    spnSeconds = new QSpinBox(this);
    spnSeconds->setObjectName(QStringLiteral("spnSeconds"));
    // These are the limits BoardModelSettings::read() checks, so an interval chosen here is
    // accepted when the file is read back.
    spnSeconds->setRange(PageTurner::MinSeconds, PageTurner::MaxSeconds);
    spnSeconds->setSuffix(QStringLiteral(" 秒"));
    spnSeconds->setAccessibleName(QStringLiteral("ページを切り替える間隔（秒）"));
    // The interval means something only while pages turn.
    connect(chkPages, &QCheckBox::toggled, spnSeconds, &QWidget::setEnabled);

    auto *form = new QFormLayout;
    // The letter after & works as a shortcut only through the buddy, the field that then takes the
    // focus.
    auto *modelLabel = new QLabel(QStringLiteral("表示器の種類(&K)："), this);
    modelLabel->setBuddy(cmbModel);
    form->addRow(modelLabel, cmbModel);
    form->addRow(chkPages);
    auto *secondsLabel = new QLabel(QStringLiteral("切り替えの間隔(&I)："), this);
    secondsLabel->setBuddy(spnSeconds);
    form->addRow(secondsLabel, spnSeconds);

    // The group box is the parent of its two check boxes. It is made here but stands below the
    // whole form, because the outer layout adds it after the form.
    auto *rules = new QGroupBox(QStringLiteral("運賃の種類の規則"), this);
    rules->setObjectName(QStringLiteral("grpFareRules"));
    chkChildRule = new QCheckBox(QStringLiteral(
        "小児運賃を大人の半額で出す（現金は10円単位に切り上げ、ICは1円単位に切り捨て）(&H)"), rules);
    chkChildRule->setObjectName(QStringLiteral("chkChildRule"));
    chkIcRule = new QCheckBox(QStringLiteral("IC運賃を現金と同じにする(&E)"), rules);
    chkIcRule->setObjectName(QStringLiteral("chkIcRule"));
    auto *rulesLayout = new QVBoxLayout(rules);
    rulesLayout->addWidget(chkChildRule);
    rulesLayout->addWidget(chkIcRule);
    cmbFares = new QComboBox(this);
    cmbFares->setObjectName(QStringLiteral("cmbFares"));
    // CashOnly is added first and so becomes the current entry before the handler below is
    // connected. The handler does not run for it, which leaves the first enabled state of
    // cmbFareRows to setValues().
    for (FareDisplay::Choice choice : {FareDisplay::Choice::CashOnly, FareDisplay::Choice::CashIc,
             FareDisplay::Choice::AdultChild})
        cmbFares->addItem(FareDisplay::name(choice), int(choice));
    cmbFares->setAccessibleName(QStringLiteral("運賃の表示"));
    cmbFareRows = new QComboBox(this);
    cmbFareRows->setObjectName(QStringLiteral("cmbFareRows"));
    for (FareDisplay::Rows rows : {FareDisplay::Rows::Two, FareDisplay::Rows::Turns})
        cmbFareRows->addItem(FareDisplay::name(rows), int(rows));
    cmbFareRows->setAccessibleName(QStringLiteral("2 つの運賃の出し方"));
    // How two kinds show means nothing while one does.
    connect(cmbFares, &QComboBox::currentIndexChanged, cmbFareRows,
        [this] { cmbFareRows->setEnabled(cmbFares->currentData().toInt() != int(FareDisplay::Choice::CashOnly)); });
    chkFourDigits = new QCheckBox(QStringLiteral("運賃を 4 けたで表示する（1000 円以上の系統）(&D)"), this);
    chkFourDigits->setObjectName(QStringLiteral("chkFourDigits"));
    auto *faresLabel = new QLabel(QStringLiteral("運賃の表示(&F)："), this);
    faresLabel->setBuddy(cmbFares);
    form->addRow(faresLabel, cmbFares);
    auto *rowsLabel = new QLabel(QStringLiteral("2 つの運賃(&R)："), this);
    rowsLabel->setBuddy(cmbFareRows);
    form->addRow(rowsLabel, cmbFareRows);
    form->addRow(chkFourDigits);

    const OkCancelButtons buttons = OkCancelButtons::make(this);
    ok = buttons.ok;
    cancel = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(rules);
    layout->addWidget(buttons.box);
    // This has to come last: it writes to the fields created above and brings their enabled states
    // in line with the defaults.
    setValues(BoardModelSettings {});
}

void BoardModelDialog::setValues(const BoardModelSettings &values)
{
    // findData() returns -1 for a value that has no entry, which leaves the box with nothing
    // selected; values() then reports the default model.
    cmbModel->setCurrentIndex(cmbModel->findData(int(values.model)));
    chkPages->setChecked(values.pages);
    // The spin box pulls a number outside its range to the nearest limit, so values() can return a
    // different interval from the one passed in.
    spnSeconds->setValue(values.pageSeconds);
    // toggled is sent only on a change. In a new dialog chkPages is already off, so
    // setChecked(false) sends nothing and the interval would stay enabled without this line.
    spnSeconds->setEnabled(values.pages);
    chkChildRule->setChecked(values.fareRules.childFromAdult);
    chkIcRule->setChecked(values.fareRules.icFromCash);
    cmbFares->setCurrentIndex(cmbFares->findData(int(values.fares)));
    cmbFareRows->setCurrentIndex(cmbFareRows->findData(int(values.fareRows)));
    // Needed for the same reason: selecting CashOnly when it is already current sends no signal.
    cmbFareRows->setEnabled(values.fares != FareDisplay::Choice::CashOnly);
    chkFourDigits->setChecked(values.fourDigits);
}

BoardModelSettings BoardModelDialog::values() const
{
    BoardModelSettings v;
    const QVariant model = cmbModel->currentData();
    if (model.isValid())
        v.model = BoardModel::Id(model.toInt());
    v.pages = chkPages->isChecked();
    v.pageSeconds = spnSeconds->value();
    // The flags are filled in by position, child rule first, so this order must follow the members
    // of FareKinds::Rules.
    v.fareRules = {chkChildRule->isChecked(), chkIcRule->isChecked()};
    if (const QVariant fares = cmbFares->currentData(); fares.isValid())
        v.fares = FareDisplay::Choice(fares.toInt());
    if (const QVariant rows = cmbFareRows->currentData(); rows.isValid())
        v.fareRows = FareDisplay::Rows(rows.toInt());
    v.fourDigits = chkFourDigits->isChecked();
    return v;
}
