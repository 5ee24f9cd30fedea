#include "options/frmOption.h"

#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/DateDialog.h"
#include "dialogs/KirevoChooseColor.h"
#include "dialogs/KirevoFileDlg.h"
#include "dialogs/KirevoFolderDlg.h"
#include "dialogs/MessageBox.h"
#include "dialogs/TitledFrame.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "options/OptionPlacement.h"
#include "options/OptionValues.h"
#include "options/OptionsHost.h"
#include "platform/Fonts.h"
#include "platform/OpenFolder.h"
#include "platform/SystemClock.h"
#include "ticket/PluginBinding.h"
#include "ticket/mdlSeiriken.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QWindow>

using namespace OptionPlacement;

namespace {

QStringList numberTexts(int count)
{
    QStringList texts;
    texts.reserve(count);
    for (int i = 1; i <= count; ++i)
        texts.append(QString::number(i));
    return texts;
}

QString nulList(std::initializer_list<const char16_t *> parts)
{
    QString list;
    for (const char16_t *p : parts) {
        list += QString::fromUtf16(p);
        list += QChar(u'\0');
    }
    list += QChar(u'\0');
    return list;
}

// The page buttons' captions, with the lines they are shown on.
struct PageCaption
{
    const char16_t *caption;
    const char16_t *shown;
    const char16_t *frame;
};

constexpr PageCaption PageCaptions[6] = {
    {u"運賃データと　放送用データ", u"運賃データと\n放送用データ", u"運賃データと放送用データ"},
    {u"パネルと整理券番号表示", u"パネルと\n整理券\n番号表示", u"パネルと整理券番号表示"},
    {u"デジタル部品と情報用数字", u"デジタル\n部品と\n情報用数字", u"デジタル部品と情報用数字"},
    {u"停名の設定", u"停名の設定", u"停名の設定"},
    {u"サウンド", u"サウンド",
        u"サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）"},
    {u"　　整理券　　　プレビュー", u"整理券\nプレビュー", u"整理券プレビュー"},
};

// Page buttons: x 90, y 45 + 840 n (the first 855) twips, 1250 x 833.
constexpr int PageButtonTop[6] = {3, 60, 116, 172, 228, 284};

} // namespace

frmOption::frmOption(OptionsHost &host, QWidget *parent)
    : QDialog(parent)
    , m_app(host)
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("オプション"));
    // A fixed frame without a close box, so that OK is the only way out,
    // and kept out of the task bar like the control panel.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(FormWidth, FormHeight);
    setSizeGripEnabled(false);
    // The layout is drawn for this face and size, whatever the desktop's font.
    QFont face(Fonts::installedFace(Fonts::pGothic()));
    face.setPixelSize(12);
    setFont(face);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    // Disabled texts stay legible on the grey: a contrast of 4.9 to 1.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        pal.setColor(QPalette::Disabled, role, QColor::fromRgb(DisabledText));
    setPalette(pal);
    setAutoFillBackground(true);
    buildWindow();
    load();
}

frmOption::~frmOption() = default;

void frmOption::buildWindow()
{
    m_pages
        = place(new QStackedWidget(this), QStringLiteral("pages"), 97, 5, PageWidth, PageHeight);
    auto *pageGroup = new QButtonGroup(this);
    pageGroup->setExclusive(true);
    for (int i = 0; i < 6; ++i) {
        const PageCaption &c = PageCaptions[i];
        Option1[i] = place(new QPushButton(QString::fromUtf16(c.shown), this),
            QStringLiteral("Option1(%1)").arg(i), 6, PageButtonTop[i], 83, 56);
        Option1[i]->setAccessibleName(QString::fromUtf16(c.caption).trimmed());
        Option1[i]->setCheckable(true);
        pageGroup->addButton(Option1[i], i);
        Frame1[i] = new TitledFrame(QString::fromUtf16(c.frame), m_pages);
        Frame1[i]->setObjectName(QStringLiteral("Frame1(%1)").arg(i));
        m_pages->addWidget(Frame1[i]);
        // Sized now, not at the first show, so that every page is laid out
        // whole from the start.
        Frame1[i]->setGeometry(0, 0, PageWidth, PageHeight);
        // toggled is what a click, a key and assistive technology all send.
        connect(Option1[i], &QPushButton::toggled, this, [this, i](bool on) {
            if (on)
                Option1_Click(i);
        });
    }
    Option1[0]->setChecked(true);

    Command4 = place(
        new QPushButton(QStringLiteral("OK"), this), QStringLiteral("Command4"), 533, 343, 92, 25);
    Command4->setDefault(true);
    Command4->setAutoDefault(true);
    connect(Command4, &QPushButton::clicked, this, &frmOption::Command4_Click);

    buildFoldersPage(Frame1[0]);
    buildPanelPage(Frame1[1]);
    buildDigitsPage(Frame1[2]);
    buildStopNamePage(Frame1[3]);
    buildSoundsPage(Frame1[4]);
    buildTicketPage(Frame1[5]);

    // Every check box's and option button's handler runs on each change of
    // its value, whoever made it.
    connect(Check1, &OptionCheck::valueChanged, this, &frmOption::Check1_Click);
    for (int i = 0; i < 5; ++i)
        connect(Check3[i], &OptionCheck::valueChanged, this, [this, i] { Check3_Click(i); });
    connect(chkUseSeiriPrev, &OptionCheck::valueChanged, this, &frmOption::chkUseSeiriPrev_Click);
    for (OptionChoice *b : Option3)
        connect(b, &OptionChoice::valueChanged, this, &frmOption::Option3_Click);

    for (int i = 0; i < 2; ++i) {
        connect(Command3[i], &QPushButton::clicked, this, [this, i] { Command3_Click(i); });
        connect(Command10[i], &QPushButton::clicked, this, [this, i] { Command10_Click(i); });
    }
    for (int i = 0; i < 3; ++i) {
        connect(Command5[i], &QPushButton::clicked, this, [this, i] { Command5_Click(i); });
        connect(Command6[i], &QPushButton::clicked, this, [this, i] { Command6_Click(i); });
        connect(Command8[i], &QPushButton::clicked, this, [this, i] { Command8_Click(i); });
    }
    for (int i = 0; i < 2; ++i)
        connect(Command9[i], &QPushButton::clicked, this, [this, i] { Command9_Click(i); });
    for (int i = 0; i < 11; ++i) {
        if (cmdSelectSound[i])
            connect(cmdSelectSound[i], &QPushButton::clicked, this,
                [this, i] { cmdSelectSound_Click(i); });
    }
    connect(Command1, &QPushButton::clicked, this, &frmOption::Command1_Click);
    connect(Command11, &QPushButton::clicked, this, &frmOption::Command11_Click);
    connect(Command7, &QPushButton::clicked, this, &frmOption::Command7_Click);

    // A text box cuts what it is given at its length limit, 32767 by
    // default: each box takes as much as the settings file holds.
    for (const StoredText &t : storedTexts())
        t.box->setMaxLength(OptionValues::MaxTextLength);
}

void frmOption::load()
{
    M_Degit1->setDegitSize(0);
    for (int i = 0; i < 4; ++i) {
        Combo4[i]->addItems(numberTexts(32));
        Combo4[i]->setCurrentIndex(0);
    }
    Combo1->addItems(numberTexts(150));
    Combo1->setCurrentIndex(0);
    Combo4[4]->addItems(numberTexts(150));
    Combo4[4]->setCurrentIndex(0);
    AddComboItem();
    Label10->setText(SystemClock::today().toString(QStringLiteral("yyyy/MM/dd")));
}

void frmOption::showEvent(QShowEvent *event)
{
    // Owned by the control panel while shown, so that the window manager
    // keeps it above the panel and out of the task bar.
    if (QWindow *own = windowHandle()) {
        QWidget *panel = m_app.panelWindow();
        if (panel && panel->windowHandle())
            own->setTransientParent(panel->windowHandle());
    }
    QDialog::showEvent(event);
}

QStringList frmOption::ticketNumberStyles()
{
    struct Style
    {
        const char16_t *prefix;
        int number;
    };
    static constexpr Style Styles[12] = {
        {u"1,2,3...", 32},
        {u"0,1,2...", 31},
        {u"「なし」、1,2...", 31},
        {u"「なし」、2,3...", 32},
        {u"「無券」、1,2...", 31},
        {u"「無券」、2,3...", 32},
        {u"「券なし」、1,2...", 31},
        {u"「券なし」、2,3...", 32},
        {u"「券無し」、1,2...", 31},
        {u"「券無し」、2,3...", 32},
        {u"(無地)、1,2...", 31},
        {u"(無地)、2,3...", 32},
    };
    QStringList texts;
    for (const Style &s : Styles)
        texts.append(QString::fromUtf16(s.prefix) + u' ' + QString::number(s.number));
    texts[0] += QStringLiteral(" （既定の表示）");
    return texts;
}

QString frmOption::soundFilter()
{
    return nulList({u"Waveサウンド(*.wav)", u"*.wav", u"MP3サウンド(*.mp3)", u"*.mp3",
        u"MIDIシーケンス(*.mid)", u"*.mid"});
}

QString frmOption::panelFilter()
{
    return nulList({u"ビットマップ(*.bmp)", u"*.bmp", u"GIF画像(*.gif)", u"*.gif",
        u"JPEG画像(*.jpg)", u"*.jpg"});
}

QString frmOption::pluginFilter()
{
    return nulList({u"整理券プラグイン(*.4SP)", u"*.4SP"});
}

void frmOption::AddComboItem()
{
    Combo2->clear();
    Combo2->addItems(ticketNumberStyles());
    Combo2->setCurrentIndex(0);
}

QString frmOption::GetPathString(const QString &currentFolder)
{
    return KirevoFolderDlg(this, QStringLiteral("フォルダーを選択してください"), currentFolder);
}

void frmOption::GetBtnColor(ColourButton *button)
{
    quint32 colour = button->BackColor();
    if (KirevoChooseColor(this, colour, m_app.customColours()) != 0)
        button->setBackColor(colour);
}

int frmOption::currentPage() const
{
    return m_pages->currentIndex();
}

int frmOption::currentSoundFrame() const
{
    return m_soundFrames->currentWidget() == Frame2[0] ? 0 : 1;
}

void frmOption::Option1_Click(int index)
{
    m_pages->setCurrentWidget(Frame1[index]);
}

void frmOption::Option5_Click(int index)
{
    m_soundFrames->setCurrentWidget(Frame2[index]);
}

void frmOption::Command3_Click(int index)
{
    const QString folder = GetPathString(Text2[index]->text());
    if (!folder.isEmpty())
        Text2[index]->setText(folder);
}

void frmOption::Command10_Click(int index)
{
    // Whatever the file manager makes of it, nothing is reported; but a
    // desktop without one would leave the button doing nothing at all.
    const QString folder = Text2[index]->text();
    if (OpenFolder(folder) || !QFileInfo(folder).isDir())
        return;
    MessageBox::show(this,
        QStringLiteral("フォルダーを開けるファイルマネージャーが見つかりません。"), QString(),
        MessageBox::Ok, MessageBox::Information, MessageBox::NoButton,
        QStringLiteral(
            "開こうとしたフォルダー：%1\n"
            "ファイルマネージャー（xdg-open で開けるもの）を入れると開けるようになります。")
            .arg(QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath())));
}

void frmOption::pickFile(QLineEdit *target, const QString &filter, const QString &title)
{
    const QString path = KirevoFileDlg(this, 0, filter, QString(), title, target->text());
    if (!path.isEmpty())
        target->setText(path);
}

void frmOption::cmdSelectSound_Click(int index)
{
    pickFile(txtSelectSound[index], soundFilter(), QStringLiteral("サウンドの選択"));
}

void frmOption::Command6_Click(int index)
{
    pickFile(txtSelectPanel[index], panelFilter(), QStringLiteral("パネル画像の選択"));
}

void frmOption::Command1_Click()
{
    const QString path = KirevoFileDlg(this, 0, pluginFilter(), QString(),
        QStringLiteral("プラグインの選択"), txtSeiriPlgDir->text());
    if (path.isEmpty())
        return;
    // A newly chosen file empties the panel's company list, whether it loads or not.
    if (SetPlgin(path, true) != 0) {
        txtSeiriPlgDir->setText(path);
        return;
    }
    // The detail names the place in the file as the plug-in checker does.
    const QString detail = QStringLiteral("プラグイン：%1\n理由：%2")
                               .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()),
                                   m_app.seiriken().loadError(path));
    MessageBox::show(this, QStringLiteral("指定したファイルはプラグインでないか、内容が不正です"),
        QStringLiteral("プラグインロードエラー"), MessageBox::Ok, MessageBox::Critical,
        MessageBox::NoButton, detail);
}

void frmOption::Command11_Click()
{
    txtSeiriPlgDir->clear();
    List1->clear();
    txtPlginComment->clear();
}

int frmOption::SetPlgin(const QString &path, bool fresh)
{
    const int loaded
        = PluginBinding::SetPlgin(m_app.seiriken(), path, List1, txtPlginComment, nullptr, nullptr);
    // The panel takes its part of the plug-in itself.
    m_app.takeTicketPlugin(path, fresh);
    return loaded;
}

void frmOption::Command5_Click(int index)
{
    GetBtnColor(Command5[index]);
}

void frmOption::Command8_Click(int index)
{
    GetBtnColor(Command8[index]);
    M_Degit1->setBackColor(Command8[0]->BackColor());
    M_Degit1->setBaseForeColor(Command8[1]->BackColor());
    M_Degit1->setDegitForeColor(Command8[2]->BackColor());
}

void frmOption::Command9_Click(int index)
{
    GetBtnColor(Command9[index]);
}

void frmOption::Command7_Click()
{
    SystemTime date;
    if (Call_dlg111(this, date) == 0)
        return;
    Label10->setText(QString::number(date.wYear) + u'/'
        + QStringLiteral("%1").arg(date.wMonth, 2, 10, QLatin1Char('0')) + u'/'
        + QStringLiteral("%1").arg(date.wDay, 2, 10, QLatin1Char('0')));
}

// The rules below set the state that their check box or option buttons
// stand for, rather than flipping it, so that a value a settings file may
// hold (2) cannot leave a frame enabled while its check box is off.

void frmOption::Check1_Click()
{
    // The labels are shown while Check1 is not 0, and so are their settings.
    Frame3->setEnabled(Check1->value() != 0);
}

void frmOption::Check3_Click(int index)
{
    // A list is in use while its information number is shown, which is
    // while its check box holds 1.
    const bool on = Check3[index]->value() == 1;
    switch (index) {
    case 0:
        Combo4[0]->setEnabled(on);
        Check3[4]->setEnabled(on);
        break;
    case 1: Combo4[1]->setEnabled(on); break;
    case 2: Combo4[2]->setEnabled(on); break;
    case 3:
        Combo4[3]->setEnabled(on);
        Combo4[4]->setEnabled(on);
        break;
    default: break;
    }
}

void frmOption::chkUseSeiriPrev_Click()
{
    const bool on = chkUseSeiriPrev->value() != 0;
    for (QGroupBox *f : {Frame10, Frame7}) {
        f->setEnabled(on);
        f->setVisible(on);
    }
}

void frmOption::Option3_Click()
{
    const bool perState = !Option3[0]->isSet();
    for (QGroupBox *f : Frame6) {
        f->setEnabled(perState);
        f->setVisible(perState);
    }
}

void frmOption::closeEvent(QCloseEvent *event)
{
    event->ignore();
    // The program's own closing of the dialog is never an answer.
    if (event->spontaneous() && isVisible())
        Command4->click();
}

void frmOption::Command4_Click()
{
    // A text the settings file would change is said now, while the user can
    // still mend it; nothing is applied until every text can be kept.
    if (!textsCanBeStored())
        return;
    SetProp();
    // Hiding ends the modal show, which returns to the control panel.
    accept();
}

void frmOption::SetProp()
{
    m_app.applyDisplayOptions();
}
