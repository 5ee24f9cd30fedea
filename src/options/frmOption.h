#pragma once

#include <QDialog>
#include <QRgb>

#include <array>
#include <vector>

namespace IniRecords {
struct Settings;
}

class ColourButton;
class OptionsHost;
class M_Degit;
class OptionCheck;
class OptionChoice;
class QAbstractButton;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

// The options dialog. Once built, every user setting is the state of one of
// its controls, and readers take it from the control at the moment they
// need it (through the application's optionValues). It is built when it is first
// needed, from the values the options had until then, and lives until the
// end. OK is its only way out.
class frmOption : public QDialog
{
    Q_OBJECT
public:
    explicit frmOption(OptionsHost &host, QWidget *parent = nullptr);
    ~frmOption() override;

    // Window and page sizes in pixels (9570 x 5610 and 8000 x 5000 twips).
    static constexpr int FormWidth = 638;
    static constexpr int FormHeight = 374;
    static constexpr int PageWidth = 533;
    static constexpr int PageHeight = 333;
    // The colour of disabled texts on the dialog's grey.
    static constexpr QRgb DisabledText = 0xFF4A4A4A;

    // The page buttons, the pages and OK.
    std::array<QPushButton *, 6> Option1 {};
    std::array<QGroupBox *, 6> Frame1 {};
    QPushButton *Command4 = nullptr;

    // Page 0: folders.
    std::array<QLineEdit *, 2> Text2 {};
    std::array<QPushButton *, 2> Command3 {};
    std::array<QPushButton *, 2> Command10 {};
    // Page 1: panel and ticket-number labels.
    OptionCheck *Check1 = nullptr;
    QGroupBox *Frame3 = nullptr;
    std::array<ColourButton *, 3> Command5 {};
    QComboBox *Combo2 = nullptr;
    OptionCheck *Check2 = nullptr;
    QGroupBox *Frame4 = nullptr;
    std::array<OptionChoice *, 8> Option3 {};
    std::array<QGroupBox *, 3> Frame6 {};
    std::array<QLineEdit *, 3> txtSelectPanel {};
    std::array<QPushButton *, 3> Command6 {};
    // Page 2: digits and information numbers.
    std::array<QGroupBox *, 2> Frame5 {};
    std::array<ColourButton *, 3> Command8 {};
    M_Degit *M_Degit1 = nullptr;
    std::array<OptionCheck *, 5> Check3 {};
    std::array<QComboBox *, 5> Combo4 {};
    // Page 3: stop name.
    std::array<ColourButton *, 2> Command9 {};
    QComboBox *Combo3 = nullptr;
    OptionCheck *Check4 = nullptr;
    // Page 4: sounds; there is no txtSelectSound(2) and no cmdSelectSound(2).
    std::array<QLineEdit *, 11> txtSelectSound {};
    std::array<QPushButton *, 11> cmdSelectSound {};
    std::array<QPushButton *, 2> Option5 {};
    std::array<QGroupBox *, 2> Frame2 {};
    QGroupBox *Frame8 = nullptr;
    QGroupBox *Frame9 = nullptr;
    std::array<OptionChoice *, 2> Option6 {};
    std::array<OptionChoice *, 4> Option2 {};
    QComboBox *Combo1 = nullptr;
    std::array<OptionChoice *, 2> Option7 {};
    // Page 5: ticket preview.
    OptionCheck *chkUseSeiriPrev = nullptr;
    QGroupBox *Frame10 = nullptr;
    QLineEdit *txtSeiriPlgDir = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command11 = nullptr;
    QListWidget *List1 = nullptr;
    QPlainTextEdit *txtPlginComment = nullptr;
    QGroupBox *Frame7 = nullptr;
    std::array<OptionChoice *, 3> Option4 {};
    QLabel *Label10 = nullptr;
    QPushButton *Command7 = nullptr;

    // Fills Combo2 with the twelve numbering styles and selects the first.
    void AddComboItem();
    // The folder picker, opening in currentFolder (or the folder that holds
    // it) when that exists, else where it last ended; the chosen folder, or
    // an empty text when the user cancelled.
    QString GetPathString(const QString &currentFolder = {});
    // Lets the user choose a new colour for a colour button.
    void GetBtnColor(ColourButton *button);
    // Pushes the display options to the board and the panel.
    void SetProp();
    // Loads the ticket plug-in at path into the dialog and the panel; 0 when
    // nothing was loaded. `fresh` (a newly chosen file) empties the panel's
    // company list first.
    int SetPlgin(const QString &path, bool fresh = false);

    // The page in front and the sound frame in front.
    int currentPage() const;
    int currentSoundFrame() const;

    // The texts of the twelve numbering styles, in list order.
    static QStringList ticketNumberStyles();
    // The pickers' filters: description and pattern pairs, NUL-separated.
    static QString soundFilter();
    static QString panelFilter();
    static QString pluginFilter();

    // Handlers, named after their controls; each runs however its control
    // was worked (mouse, keys, assistive technology or the program).
    void Option1_Click(int index);
    void Option5_Click(int index);
    void Command3_Click(int index);
    void Command10_Click(int index);
    void cmdSelectSound_Click(int index);
    void Command6_Click(int index);
    void Command1_Click();
    void Command11_Click();
    void Command5_Click(int index);
    void Command8_Click(int index);
    void Command9_Click(int index);
    void Command7_Click();
    void Check1_Click();
    void Check3_Click(int index);
    void chkUseSeiriPrev_Click();
    void Option3_Click();
    void Command4_Click();

    // Copies every option into records 1 to 6 of the settings; nothing else changes.
    void GetOptionInfo(IniRecords::Settings &records) const;
    // Writes records 1 to 6 into the controls in a fixed order, so that their
    // handlers run in that order. Returns 0, or the run-time error that
    // stopped it; what was written before the error stays.
    int SetOptionInfo(const IniRecords::Settings &records);
    // Shows values that were already written and took effect while the
    // dialog did not exist: the controls follow them, nothing else changes.
    void fill(const IniRecords::Settings &records);

    // A box whose text the settings file keeps, with the caption a message
    // names it by and where it stands (the page, and on the sound page the
    // frame, else -1).
    struct StoredText
    {
        QLineEdit *box = nullptr;
        QString caption;
        int page = 0;
        int soundFrame = -1;
    };
    // Every such box, in the order of the pages.
    std::vector<StoredText> storedTexts() const;
    // Names the first box whose text the settings file cannot give back as
    // it is, brings it to the front and gives it the focus; false then.
    bool textsCanBeStored();
public slots:
    // OK is the only way out: Escape does not close the dialog.
    void reject() override { }

protected:
    void showEvent(QShowEvent *event) override;
    // Some window managers keep a close box whatever the dialog asks for;
    // every option is in force as it is changed, so that box is OK.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void buildFoldersPage(QGroupBox *page);
    void buildPanelPage(QGroupBox *page);
    void buildDigitsPage(QGroupBox *page);
    void buildStopNamePage(QGroupBox *page);
    void buildSoundsPage(QGroupBox *page);
    void buildTicketPage(QGroupBox *page);
    void load();
    int writeControls(const IniRecords::Settings &records, bool withEffects);
    void pickFile(QLineEdit *target, const QString &filter, const QString &title);

    OptionsHost &m_app;
    QStackedWidget *m_pages = nullptr;
    QStackedWidget *m_soundFrames = nullptr;
};
