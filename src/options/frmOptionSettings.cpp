// The options dialog's side of the settings file: records 1 to 6.

#include "options/frmOption.h"

#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "options/OptionsHost.h"
#include "platform/RunTimeError.h"
#include "settings/IniRecords.h"
#include "settings/SoundSlot.h"
#include "ticket/PluginBinding.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Positions travel as 16-bit values, the type setIndex takes back. A list with nothing selected
// gives -1, which setIndex accepts as well, so "no choice" survives a round trip through the
// records.
qint16 indexOf(const QComboBox *list)
{
    return qint16(list->currentIndex());
}

// A list takes any of its positions or none (-1); any other index is an
// invalid value and selects nothing.
bool setIndex(QComboBox *list, qint16 index)
{
    // With five entries, -1 to 4 pass and 5 is refused; an empty list takes only -1. A refusal
    // leaves the selection as it was, and the caller decides what to do about it.
    if (index < -1 || index >= list->count())
        return false;
    list->setCurrentIndex(index);
    return true;
}

// The characters a message quotes, cut to a short excerpt.
QString excerpt(const QString &characters)
{
    constexpr qsizetype Most = 10;
    if (characters.size() <= Most)
        return characters;
    // The limit counts UTF-16 units, so the tenth may be the first half of a surrogate pair. The
    // cut then moves back to 9, because keeping that half alone would put a broken character into
    // the message.
    qsizetype cut = Most;
    if (characters.at(cut - 1).isHighSurrogate())
        --cut;
    return characters.left(cut) + QStringLiteral("…");
}

} // namespace

// Pairs each text box with what a message about it needs: its caption, the index of its page in
// Option1 and the index of its sound frame in Option5, where -1 means no frame. The order matters,
// since textsCanBeStored reports the first entry that fails.
std::vector<frmOption::StoredText> frmOption::storedTexts() const
{
    // The caption is the box's accessible name without a closing full-width colon, which would
    // look wrong inside the quotation brackets of the message.
    auto caption = [](const QLineEdit *box) {
        QString c = box->accessibleName();
        if (c.endsWith(u'：'))
            c.chop(1);
        return c;
    };
    std::vector<StoredText> texts;
    for (QLineEdit *box : Text2)
        texts.push_back({box, caption(box), 0, -1});
    for (QLineEdit *box : txtSelectPanel)
        texts.push_back({box, caption(box), 1, -1});
    // The case rows of the two sound frames share their captions.
    const QString stepCases = QStringLiteral("送り・戻し時のサウンド");
    const QString preCases = QStringLiteral("放送前のサウンド");
    const auto sound = [this](SoundSlot slot) { return txtSelectSound[soundIndex(slot)]; };
    for (const SoundSlot slot : {SoundSlot::RouteSetting, SoundSlot::Reset})
        texts.push_back({sound(slot), caption(sound(slot)), 4, -1});
    texts.push_back({sound(SoundSlot::Step), caption(sound(SoundSlot::Step)), 4, 1});
    // These captions repeat in the other sound frame, so the frame's title goes in front to tell
    // the user which of the two rows is meant.
    for (const SoundSlot slot : StepValueSounds)
        texts.push_back({sound(slot), stepCases + caption(sound(slot)), 4, 1});
    texts.push_back({sound(SoundSlot::BeforeAnnouncement),
        caption(sound(SoundSlot::BeforeAnnouncement)), 4, 0});
    for (const SoundSlot slot : AnnouncementFlagSounds)
        texts.push_back({sound(slot), preCases + caption(sound(slot)), 4, 0});
    texts.push_back({txtSeiriPlgDir, caption(txtSeiriPlgDir), 5, -1});
    return texts;
}

// Checks the texts as they stand in the boxes, before anything is put into records, and stops at
// the first one that does not fit. With several bad texts the user therefore meets them one at a
// time, one for each call.
bool frmOption::textsCanBeStored()
{
    for (const StoredText &t : storedTexts()) {
        const IniRecords::TextCheck check = IniRecords::checkText(t.box->text());
        if (check.fits())
            continue;
        // The page and, for a sound, its frame are selected before the message appears, so that
        // the box named in it is the one in view and can take the focus afterwards.
        Option1[std::size_t(t.page)]->setChecked(true);
        if (t.soundFrame >= 0)
            Option5[std::size_t(t.soundFrame)]->setChecked(true);
        // Lost characters are reported ahead of excess length. A text with both faults gets the
        // length message only on a later call, once its characters have been replaced and if it is
        // still too long.
        const QString text = !check.lost.isEmpty()
            ? QStringLiteral("「%1」に、設定ファイルに保存できない文字があります：%2\r\n"
                             "設定ファイルはシフトJISで書かれるため、この文字は別の文字に変わるか"
                             "失われます。別の文字に置き換えてください。")
                  .arg(t.caption, excerpt(check.lost))
            : QStringLiteral("「%1」は長すぎて設定ファイルに保存できません。\r\n"
                             "シフトJISで%2バイトあり、保存できるのは%3バイトまでです。")
                  .arg(t.caption)
                  .arg(check.bytes)
                  .arg(IniRecords::MaxTextBytes);
        MessageBox::show(this, text, QString(), MessageBox::Ok, MessageBox::Warning);
        // After the box, so that its closing does not give the focus back to OK.
        t.box->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// Copies the controls into the records and checks nothing; whether the texts can be written is the
// business of textsCanBeStored. Fields that have no control here keep what the caller put in them.
void frmOption::GetOptionInfo(IniRecords::Settings &records) const
{
    for (std::size_t i = 0; i < 2; ++i)
        records.folder.Text2[i] = Text2[i]->text();

    IniRecords::PanelInfo &panel = records.panel;
    panel.Check1 = Check1->value();
    for (std::size_t i = 0; i < 3; ++i)
        panel.Command5[i] = Command5[i]->BackColor();
    panel.Combo2 = indexOf(Combo2);
    panel.Check2 = Check2->value();
    for (std::size_t i = 0; i < 8; ++i)
        panel.Option3[i] = Option3[i]->value();
    for (std::size_t i = 0; i < 3; ++i)
        panel.txtSelectPanel[i] = txtSelectPanel[i]->text();

    IniRecords::DegitInfo &degit = records.degit;
    for (std::size_t i = 0; i < 3; ++i)
        degit.Command8[i] = Command8[i]->BackColor();
    for (std::size_t i = 0; i < 5; ++i) {
        degit.Check3[i] = Check3[i]->value();
        degit.Combo4[i] = indexOf(Combo4[i]);
    }

    IniRecords::ChimeiInfo &chimei = records.chimei;
    chimei.Command9[0] = Command9[0]->BackColor();
    chimei.Command9[1] = Command9[1]->BackColor();
    chimei.Combo3 = indexOf(Combo3);
    chimei.Check4 = Check4->value();

    IniRecords::SoundInfo &sound = records.sound;
    for (std::size_t i = 0; i < txtSelectSound.size(); ++i) {
        // A slot of this array may have no text box. The record then keeps the text it already had
        // for that slot.
        if (txtSelectSound[i])
            sound.txtSelectSound[i] = txtSelectSound[i]->text();
    }
    for (std::size_t i = 0; i < 4; ++i)
        sound.Option2[i] = Option2[i]->value();
    for (std::size_t i = 0; i < 2; ++i) {
        sound.Option6[i] = Option6[i]->value();
        sound.Option7[i] = Option7[i]->value();
    }
    sound.Combo1 = indexOf(Combo1);

    IniRecords::SeirikenInfo &seiriken = records.seiriken;
    seiriken.chkUseSeiriPrev = chkUseSeiriPrev->value();
    seiriken.txtSeiriPlgDir = txtSeiriPlgDir->text();
    for (std::size_t i = 0; i < 3; ++i)
        seiriken.Option4[i] = Option4[i]->value();
    seiriken.Label10 = Label10->text();
}

// Returns RunTimeError::None, or InvalidPropertyValue when a list index is out of range. After an
// error the dialog is partly written, as described at writeControls.
int frmOption::SetOptionInfo(const IniRecords::Settings &records)
{
    return writeControls(records, true);
}

void frmOption::fill(const IniRecords::Settings &records)
{
    // The values were written once already, by the same rules, and their
    // effects outside the dialog have been made: only the controls follow.
    writeControls(records, false);
    // Reads the path back from the box that writeControls has just filled, so it has to come
    // second. The result of writeControls is not looked at: after a refused index the box still
    // holds its earlier path, and that is the one used.
    PluginBinding::SetPlgin(
        m_app.seiriken(), txtSeiriPlgDir->text(), List1, txtPlginComment, nullptr, nullptr);
}

// Writes the controls in a fixed order and returns at the first list index that is refused,
// without undoing anything. A bad Combo3, for example, leaves the folders, panel, digits and
// stop-name colours new, while Check4, the sounds and the ticket preview stay old and no plug-in
// is set. Moving a step changes what such a record leaves behind.
int frmOption::writeControls(const IniRecords::Settings &records, bool withEffects)
{
    constexpr int invalid = RunTimeError::InvalidPropertyValue;

    // 1. Folders.
    Text2[0]->setText(records.folder.Text2[0]);
    Text2[1]->setText(records.folder.Text2[1]);

    // 2. Ticket-number labels.
    const IniRecords::PanelInfo &panel = records.panel;
    Check1->setValue(panel.Check1);
    for (std::size_t i = 0; i < 3; ++i)
        Command5[i]->setBackColor(panel.Command5[i]);
    if (!setIndex(Combo2, panel.Combo2))
        return invalid;
    Check2->setValue(panel.Check2);

    // 3. and 4. Panel pictures.
    for (int i : {0, 1, 7, 6, 3, 2, 4, 5})
        Option3[std::size_t(i)]->setValue(panel.Option3[std::size_t(i)]);
    for (std::size_t i = 0; i < 3; ++i)
        txtSelectPanel[i]->setText(panel.txtSelectPanel[i]);

    // 5. The picture of the backlight in force follows the options just written.
    if (withEffects)
        m_app.showBacklightPicture();

    // 6. and 7. Digits and information numbers.
    const IniRecords::DegitInfo &degit = records.degit;
    for (std::size_t i = 0; i < 3; ++i)
        Command8[i]->setBackColor(degit.Command8[i]);
    Check3[0]->setValue(degit.Check3[0]);
    if (!setIndex(Combo4[0], degit.Combo4[0]))
        return invalid;
    Check3[4]->setValue(degit.Check3[4]);
    for (std::size_t i = 1; i <= 2; ++i) {
        Check3[i]->setValue(degit.Check3[i]);
        if (!setIndex(Combo4[i], degit.Combo4[i]))
            return invalid;
    }
    Check3[3]->setValue(degit.Check3[3]);
    // The order is 4 before 3, and the second call is skipped when the first fails, so a bad
    // Combo4[4] also leaves Combo4[3] untouched.
    if (!setIndex(Combo4[4], degit.Combo4[4]) || !setIndex(Combo4[3], degit.Combo4[3]))
        return invalid;

    // 8. The digit preview.
    M_Degit1->setBackColor(Command8[0]->BackColor());
    // The preview takes its colours from the Command8 buttons and not from the record, so the loop
    // that sets those buttons has to run first.
    M_Degit1->setBaseForeColor(Command8[1]->BackColor());
    M_Degit1->setDegitForeColor(Command8[2]->BackColor());

    // 9. Stop name.
    const IniRecords::ChimeiInfo &chimei = records.chimei;
    Command9[0]->setBackColor(chimei.Command9[0]);
    Command9[1]->setBackColor(chimei.Command9[1]);
    if (!setIndex(Combo3, chimei.Combo3))
        return invalid;
    Check4->setValue(chimei.Check4);

    // 10. Sounds.
    const IniRecords::SoundInfo &sound = records.sound;
    // Called for the same slots that storedTexts lists, each of which has a box. GetOptionInfo
    // walks the whole array instead and so has to test for null.
    const auto setSound = [&](SoundSlot slot) {
        txtSelectSound[soundIndex(slot)]->setText(sound.txtSelectSound[soundIndex(slot)]);
    };
    setSound(SoundSlot::RouteSetting);
    setSound(SoundSlot::Reset);
    Option6[0]->setValue(sound.Option6[0]);
    Option6[1]->setValue(sound.Option6[1]);
    Option2[0]->setValue(sound.Option2[0]);
    Option2[1]->setValue(sound.Option2[1]);
    setSound(SoundSlot::Step);
    // A refused index ends the work here: the two sounds and the step sound above are already set,
    // but the sounds for single step values, the announcement sounds and the ticket preview are
    // not.
    if (!setIndex(Combo1, sound.Combo1))
        return invalid;
    for (const SoundSlot slot : StepValueSounds)
        setSound(slot);
    Option7[0]->setValue(sound.Option7[0]);
    Option7[1]->setValue(sound.Option7[1]);
    Option2[2]->setValue(sound.Option2[2]);
    Option2[3]->setValue(sound.Option2[3]);
    setSound(SoundSlot::BeforeAnnouncement);
    for (const SoundSlot slot : AnnouncementFlagSounds)
        setSound(slot);

    // 11. Ticket preview.
    const IniRecords::SeirikenInfo &seiriken = records.seiriken;
    chkUseSeiriPrev->setValue(seiriken.chkUseSeiriPrev);
    txtSeiriPlgDir->setText(seiriken.txtSeiriPlgDir);
    for (std::size_t i = 0; i < 3; ++i)
        Option4[i]->setValue(seiriken.Option4[i]);
    Label10->setText(seiriken.Label10);

    // 12. The plug-in; an empty path loads nothing, and the result is not needed.
    if (withEffects)
        SetPlgin(txtSeiriPlgDir->text());
    return RunTimeError::None;
}
