#pragma once

#include <QDialog>

#include <array>

namespace IniRecords {
struct Settings;
}

class ColourButton;
class KirevoApp;
class M_Degit;
class OptionCheck;
class OptionChoice;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The options dialog. Every user setting is the state of one of its
// controls; it is created hidden at start-up and lives until the end, so
// every option has a current value at all times and readers take it from
// the control at the moment they need it.
class frmOption : public QDialog
{
    Q_OBJECT
public:
    explicit frmOption(KirevoApp &app, QWidget *parent = nullptr);
    ~frmOption() override;

    // Page 0: folders.
    std::array<QLineEdit *, 2> Text2 {};
    // Page 1: panel and ticket-number labels.
    OptionCheck *Check1 = nullptr;
    std::array<ColourButton *, 3> Command5 {};
    QComboBox *Combo2 = nullptr;
    OptionCheck *Check2 = nullptr;
    std::array<OptionChoice *, 8> Option3 {};
    std::array<QLineEdit *, 3> txtSelectPanel {};
    // Page 2: digits and information numbers.
    std::array<ColourButton *, 3> Command8 {};
    std::array<OptionCheck *, 5> Check3 {};
    std::array<QComboBox *, 5> Combo4 {};
    M_Degit *M_Degit1 = nullptr;
    // Page 3: stop name.
    std::array<ColourButton *, 2> Command9 {};
    QComboBox *Combo3 = nullptr;
    OptionCheck *Check4 = nullptr;
    // Page 4: sounds; there is no txtSelectSound(2).
    std::array<QLineEdit *, 11> txtSelectSound {};
    std::array<OptionChoice *, 2> Option6 {};
    std::array<OptionChoice *, 4> Option2 {};
    QComboBox *Combo1 = nullptr;
    std::array<OptionChoice *, 2> Option7 {};
    // Page 5: ticket preview.
    OptionCheck *chkUseSeiriPrev = nullptr;
    QLineEdit *txtSeiriPlgDir = nullptr;
    std::array<OptionChoice *, 3> Option4 {};
    QLabel *Label10 = nullptr;

    // Fills Combo2 with the twelve numbering styles and selects the first.
    void AddComboItem();
    // Pushes the display options to the board.
    void SetProp();

    // The texts of the twelve numbering styles, in list order.
    static QStringList ticketNumberStyles();

    // Copies every option into records 1 to 6 of the settings; nothing else changes.
    void GetOptionInfo(IniRecords::Settings &records) const;
    // Writes records 1 to 6 into the controls in a fixed order, so that their
    // handlers run in that order. Returns 0, or the run-time error that
    // stopped it; what was written before the error stays.
    int SetOptionInfo(const IniRecords::Settings &records);
    // Loads the ticket plug-in at path; 0 when nothing was loaded.
    int SetPlgin(const QString &path);

public slots:
    // OK is the only way out: Escape does not close the dialog.
    void reject() override { }

private:
    void buildPages();
    void load();

    KirevoApp &m_app;
    QStackedWidget *m_pages = nullptr;
    std::array<QPushButton *, 6> m_pageButtons {};
    QPushButton *m_ok = nullptr;
};
