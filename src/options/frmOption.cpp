#include "options/frmOption.h"

#include "app/KirevoApp.h"
#include "display/ChimeiCtl_B.h"
#include "display/Form1.h"
#include "display/M_Degit.h"
#include "fare/frmCtl.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionChoice.h"
#include "platform/SystemClock.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QStringList numberTexts(int count)
{
    QStringList texts;
    texts.reserve(count);
    for (int i = 1; i <= count; ++i)
        texts.append(QString::number(i));
    return texts;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

frmOption::frmOption(KirevoApp &app, QWidget *parent)
    : QDialog(parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("frmOption"));
    setWindowTitle(QStringLiteral("オプション"));
    // OK is the only way out, so the dialog has no close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    buildPages();
    resize(638, 374); // 9570 x 5610 twips
    load();
}

frmOption::~frmOption() = default;

QStringList frmOption::ticketNumberStyles()
{
    return {
        QStringLiteral("1,2,3... 32 （既定の表示）"),
        QStringLiteral("0,1,2... 31"),
        QStringLiteral("「なし」、1,2... 31"),
        QStringLiteral("「なし」、2,3... 32"),
        QStringLiteral("「無券」、1,2... 31"),
        QStringLiteral("「無券」、2,3... 32"),
        QStringLiteral("「券なし」、1,2... 31"),
        QStringLiteral("「券なし」、2,3... 32"),
        QStringLiteral("「券無し」、1,2... 31"),
        QStringLiteral("「券無し」、2,3... 32"),
        QStringLiteral("(無地)、1,2... 31"),
        QStringLiteral("(無地)、2,3... 32"),
    };
}

void frmOption::AddComboItem()
{
    Combo2->clear();
    Combo2->addItems(ticketNumberStyles());
    Combo2->setCurrentIndex(0);
}

void frmOption::buildPages()
{
    auto *outer = new QHBoxLayout(this);
    auto *buttons = new QVBoxLayout;
    m_pages = new QStackedWidget(this);
    auto *pageGroup = new QButtonGroup(this);
    const QStringList buttonCaptions = {
        QStringLiteral("運賃データと　放送用データ"),
        QStringLiteral("パネルと整理券番号表示"),
        QStringLiteral("デジタル部品と情報用数字"),
        QStringLiteral("停名の設定"),
        QStringLiteral("サウンド"),
        QStringLiteral("　　整理券　　　プレビュー"),
    };
    const QStringList pageCaptions = {
        QStringLiteral("運賃データと放送用データ"),
        QStringLiteral("パネルと整理券番号表示"),
        QStringLiteral("デジタル部品と情報用数字"),
        QStringLiteral("停名の設定"),
        QStringLiteral("サウンド（鳴らさなくてもいい項目にはファイル名を入れないで下さい）"),
        QStringLiteral("整理券プレビュー"),
    };
    std::array<QGroupBox *, 6> page {};
    for (int i = 0; i < 6; ++i) {
        // The captions stand on two lines of the button where they are long.
        QString shown = buttonCaptions[i].trimmed();
        shown.replace(QStringLiteral("　　　"), QStringLiteral("\n"))
            .replace(QStringLiteral("と　"), QStringLiteral("と\n"))
            .replace(QStringLiteral("と整理券"), QStringLiteral("と\n整理券"))
            .replace(QStringLiteral("と情報"), QStringLiteral("と\n情報"));
        auto *b = new QPushButton(shown, this);
        b->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        b->setAccessibleName(buttonCaptions[i]);
        b->setCheckable(true);
        b->setFixedSize(84, 52);
        pageGroup->addButton(b, i);
        buttons->addWidget(b);
        m_pageButtons[i] = b;
        page[i] = new QGroupBox(pageCaptions[i], m_pages);
        page[i]->setObjectName(QStringLiteral("Frame1(%1)").arg(i));
        m_pages->addWidget(page[i]);
    }
    m_pageButtons[0]->setChecked(true);
    connect(pageGroup, &QButtonGroup::idClicked, m_pages, &QStackedWidget::setCurrentIndex);
    buttons->addStretch();
    outer->addLayout(buttons);
    auto *right = new QVBoxLayout;
    // Long captions must not make the dialog wider than the screen.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_pages);
    right->addWidget(scroll, 1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Command4"));
    m_ok->setDefault(true);
    auto *okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(m_ok);
    right->addLayout(okRow);
    outer->addLayout(right, 1);
    connect(m_ok, &QPushButton::clicked, this, [this] {
        SetProp();
        accept();
    });

    auto named = [](auto *w, const QString &name) {
        w->setObjectName(name);
        return w;
    };

    // Page 0: where the fare data and the announcement data are.
    {
        auto *form = new QVBoxLayout(page[0]);
        const QStringList captions = {QStringLiteral("運賃データ(*.hy3)のあるフォルダー："),
            QStringLiteral("放送用データ(*****Tp.csv)のあるフォルダー：")};
        for (int i = 0; i < 2; ++i) {
            form->addWidget(new QLabel(captions[i], page[0]));
            Text2[i] = named(new QLineEdit(page[0]), QStringLiteral("Text2(%1)").arg(i));
            Text2[i]->setAccessibleName(captions[i]);
            form->addWidget(Text2[i]);
        }
        form->addStretch();
    }

    // Page 1: the ticket-number labels and the panel pictures.
    {
        auto *grid = new QHBoxLayout(page[1]);
        auto *left = new QVBoxLayout;
        Check1 = named(new OptionCheck(QStringLiteral("整理券番号自動表示機能を使用"), page[1]),
            QStringLiteral("Check1"));
        left->addWidget(Check1);
        left->addWidget(note(QStringLiteral("※ユーザーパネルに直接番号をデザインしている場合には上"
                                            "記チェックをOFFにしてください。"),
            page[1]));
        left->addWidget(
            new QLabel(QStringLiteral("整理券番号のバックライトカラー(文字色)"), page[1]));
        auto *colours = new QFormLayout;
        const QStringList states
            = {QStringLiteral("OFF："), QStringLiteral("ON1："), QStringLiteral("ON2：")};
        for (int i = 0; i < 3; ++i) {
            Command5[i] = named(new ColourButton(page[1]), QStringLiteral("Command5(%1)").arg(i));
            Command5[i]->setAccessibleName(states[i]);
            colours->addRow(states[i], Command5[i]);
        }
        left->addLayout(colours);
        left->addWidget(new QLabel(QStringLiteral("整理券番号表示設定"), page[1]));
        Combo2 = named(new QComboBox(page[1]), QStringLiteral("Combo2"));
        left->addWidget(Combo2);
        Check2 = named(new OptionCheck(QStringLiteral("数字が1桁の番号は頭に0を付け足す"), page[1]),
            QStringLiteral("Check2"));
        left->addWidget(Check2);
        left->addStretch();
        grid->addLayout(left);

        auto *panel = new QGroupBox(QStringLiteral("本体パネル"), page[1]);
        auto *pl = new QVBoxLayout(panel);
        Option3[0]
            = named(new OptionChoice(QStringLiteral("内蔵しているパネルを自動で割り当てる"), panel),
                QStringLiteral("Option3(0)"));
        Option3[1] = named(new OptionChoice(QStringLiteral("個別に設定する"), panel),
            QStringLiteral("Option3(1)"));
        OptionChoice::makeGroup({Option3[0], Option3[1]});
        pl->addWidget(Option3[0]);
        pl->addWidget(Option3[1]);
        const QStringList frames = {QStringLiteral("バックライトOFF時の画像："),
            QStringLiteral("ON1の画像："), QStringLiteral("ON2の画像：")};
        // Built-in and user-panel buttons of each state, in that order.
        const int builtIn[3] = {7, 3, 4};
        const int user[3] = {6, 2, 5};
        for (int i = 0; i < 3; ++i) {
            auto *f = named(new QGroupBox(frames[i], panel), QStringLiteral("Frame6(%1)").arg(i));
            auto *fl = new QHBoxLayout(f);
            Option3[builtIn[i]] = named(new OptionChoice(QStringLiteral("内蔵"), f),
                QStringLiteral("Option3(%1)").arg(builtIn[i]));
            Option3[user[i]] = named(new OptionChoice(QStringLiteral("ユーザーパネル"), f),
                QStringLiteral("Option3(%1)").arg(user[i]));
            OptionChoice::makeGroup({Option3[builtIn[i]], Option3[user[i]]});
            txtSelectPanel[i]
                = named(new QLineEdit(f), QStringLiteral("txtSelectPanel(%1)").arg(i));
            txtSelectPanel[i]->setAccessibleName(frames[i]);
            fl->addWidget(Option3[builtIn[i]]);
            fl->addWidget(Option3[user[i]]);
            fl->addWidget(txtSelectPanel[i], 1);
            pl->addWidget(f);
        }
        grid->addWidget(panel, 1);
    }

    // Page 2: digit colours and information numbers.
    {
        auto *v = new QVBoxLayout(page[2]);
        auto *colours = new QGroupBox(
            QStringLiteral(
                "デジタル部品の背景色と文字色（時計つきの場合はこの部分も同色となります）"),
            page[2]);
        auto *cl = new QHBoxLayout(colours);
        const QStringList captions = {QStringLiteral("背景色："),
            QStringLiteral("未発光時の文字色："), QStringLiteral("発光時の文字色：")};
        for (int i = 0; i < 3; ++i) {
            Command8[i] = named(new ColourButton(colours), QStringLiteral("Command8(%1)").arg(i));
            Command8[i]->setAccessibleName(captions[i]);
            cl->addWidget(new QLabel(captions[i], colours));
            cl->addWidget(Command8[i]);
        }
        cl->addWidget(new QLabel(QStringLiteral("プレビュー"), colours));
        M_Degit1 = named(new M_Degit(colours), QStringLiteral("M_Degit1"));
        M_Degit1->setUserSet(false);
        cl->addWidget(M_Degit1);
        v->addWidget(colours);

        auto *info = new QGroupBox(QStringLiteral("情報用数字の設定"), page[2]);
        auto *il = new QVBoxLayout(info);
        for (int i = 0; i < 5; ++i)
            Combo4[i] = named(new QComboBox(info), QStringLiteral("Combo4(%1)").arg(i));
        const QStringList checks = {QStringLiteral("停留所の順番（区間・個数）を、"),
            QStringLiteral("整理券番号を、"), QStringLiteral("系統番号を、"),
            QStringLiteral("データの"), QStringLiteral("0から数える")};
        for (int i = 0; i < 5; ++i)
            Check3[i]
                = named(new OptionCheck(checks[i], info), QStringLiteral("Check3(%1)").arg(i));
        const QString box = QStringLiteral("コマ目に表示する。");
        auto row = [&](std::initializer_list<QWidget *> widgets) {
            auto *h = new QHBoxLayout;
            for (QWidget *w : widgets)
                h->addWidget(w);
            h->addStretch();
            il->addLayout(h);
        };
        row({Check3[0], Combo4[0], new QLabel(box, info), Check3[4]});
        row({Check3[1], Combo4[1], new QLabel(box, info)});
        row({Check3[2], Combo4[2], new QLabel(box, info)});
        row({Check3[3], Combo4[4], new QLabel(QStringLiteral("列目の値を、"), info), Combo4[3],
            new QLabel(box, info)});
        il->addWidget(note(
            QStringLiteral("デジタル数字の桁ずらし、ゼロ埋めの設定は各部品をダブルクリックして設定"
                           "してください。また、これら情報用数字は運賃の表示よりも優先されます。"),
            info));
        v->addWidget(info);
        v->addStretch();
    }

    // Page 3: the stop-name display.
    {
        auto *form = new QFormLayout(page[3]);
        const QStringList captions = {QStringLiteral("背景色："), QStringLiteral("文字色：")};
        for (int i = 0; i < 2; ++i) {
            Command9[i] = named(new ColourButton(page[3]), QStringLiteral("Command9(%1)").arg(i));
            Command9[i]->setAccessibleName(captions[i]);
            form->addRow(captions[i], Command9[i]);
        }
        Combo3 = named(new QComboBox(page[3]), QStringLiteral("Combo3"));
        Combo3->addItems({QStringLiteral("ゴシック体"), QStringLiteral("明朝体"),
            QStringLiteral("漢字はゴシック、それ以外は明朝"),
            QStringLiteral("漢字は明朝、それ以外はゴシック"),
            QStringLiteral("英数字はゴシック、それ以外は明朝")});
        Combo3->setCurrentIndex(-1);
        form->addRow(QStringLiteral("フォントオプション："), Combo3);
        Check4 = named(
            new OptionCheck(QStringLiteral("太字（表示の不具合はサポート対象外）"), page[3]),
            QStringLiteral("Check4"));
        form->addRow(Check4);
    }

    // Page 4: sounds.
    {
        auto *v = new QVBoxLayout(page[4]);
        auto *form = new QFormLayout;
        auto sound = [&](int i, const QString &caption, QFormLayout *into, QWidget *owner) {
            txtSelectSound[i]
                = named(new QLineEdit(owner), QStringLiteral("txtSelectSound(%1)").arg(i));
            txtSelectSound[i]->setAccessibleName(caption);
            into->addRow(caption, txtSelectSound[i]);
        };
        sound(0, QStringLiteral("系統設定時のサウンド："), form, page[4]);
        sound(1, QStringLiteral("リセット時のサウンド："), form, page[4]);
        v->addLayout(form);

        auto *step = new QGroupBox(QStringLiteral("送り・戻し時のサウンド"), page[4]);
        step->setObjectName(QStringLiteral("Frame2(1)"));
        auto *sl = new QFormLayout(step);
        Option6[0] = named(
            new OptionChoice(
                QStringLiteral("同期再生(サウンドが完全に再生された後で運賃切り替え)"), step),
            QStringLiteral("Option6(0)"));
        Option6[1]
            = named(new OptionChoice(
                        QStringLiteral("非同期再生(サウンドを再生しながら運賃切り替え)"), step),
                QStringLiteral("Option6(1)"));
        OptionChoice::makeGroup({Option6[0], Option6[1]});
        sl->addRow(Option6[0]);
        sl->addRow(Option6[1]);
        Option2[0] = named(new OptionChoice(QStringLiteral("常に右記のサウンドを鳴らす"), step),
            QStringLiteral("Option2(0)"));
        Option2[1] = named(
            new OptionChoice(
                QStringLiteral("運賃データ(*.hy3)"
                               "の特定の列のデータから判断して、以下の指定したサウンドを鳴らす（指"
                               "定した列のデータの内容が1～3以外の場合はサウンドは鳴りません）"),
                step),
            QStringLiteral("Option2(1)"));
        OptionChoice::makeGroup({Option2[0], Option2[1]});
        txtSelectSound[7] = named(new QLineEdit(step), QStringLiteral("txtSelectSound(7)"));
        txtSelectSound[7]->setAccessibleName(Option2[0]->text());
        sl->addRow(Option2[0], txtSelectSound[7]);
        sl->addRow(Option2[1]);
        Combo1 = named(new QComboBox(step), QStringLiteral("Combo1"));
        sl->addRow(QStringLiteral("運賃データの"), Combo1);
        sound(8, QStringLiteral("「1」の場合"), sl, step);
        sound(9, QStringLiteral("「2」の場合"), sl, step);
        sound(10, QStringLiteral("「3」の場合"), sl, step);
        v->addWidget(step);

        auto *pre = new QGroupBox(QStringLiteral("放送前のサウンド：※音声合成放送機能が有効でない場"
                                                 "合は以下の設定は意味を持ちません。"),
            page[4]);
        pre->setObjectName(QStringLiteral("Frame2(0)"));
        auto *pl = new QFormLayout(pre);
        Option7[0]
            = named(new OptionChoice(
                        QStringLiteral("同期再生(サウンドが完全に再生された後で放送開始)"), pre),
                QStringLiteral("Option7(0)"));
        Option7[1] = named(
            new OptionChoice(QStringLiteral("非同期再生(サウンドを再生しながら放送開始)"), pre),
            QStringLiteral("Option7(1)"));
        OptionChoice::makeGroup({Option7[0], Option7[1]});
        pl->addRow(Option7[0]);
        pl->addRow(Option7[1]);
        Option2[2] = named(new OptionChoice(QStringLiteral("常に右記のサウンドを鳴らす"), pre),
            QStringLiteral("Option2(2)"));
        Option2[3]
            = named(new OptionChoice(
                        QStringLiteral("放送データ(*.Tp.csv)"
                                       "内のフラグから判断して、以下の指定したサウンドを鳴らす（フ"
                                       "ラグの内容が1～3以外の場合はサウンドは鳴りません）"),
                        pre),
                QStringLiteral("Option2(3)"));
        OptionChoice::makeGroup({Option2[2], Option2[3]});
        txtSelectSound[3] = named(new QLineEdit(pre), QStringLiteral("txtSelectSound(3)"));
        txtSelectSound[3]->setAccessibleName(Option2[2]->text());
        pl->addRow(Option2[2], txtSelectSound[3]);
        pl->addRow(Option2[3]);
        sound(4, QStringLiteral("「1」の場合"), pl, pre);
        sound(5, QStringLiteral("「2」の場合"), pl, pre);
        sound(6, QStringLiteral("「3」の場合"), pl, pre);
        v->addWidget(pre);
        v->addWidget(note(QStringLiteral("「放送前のサウンド」再生時は、停名のスクロールが停止する"
                                         "ことがありますので、あらかじめご了承ください。"),
            page[4]));
    }

    // Page 5: the ticket preview.
    {
        auto *v = new QVBoxLayout(page[5]);
        chkUseSeiriPrev
            = named(new OptionCheck(QStringLiteral("整理券プレビュー機能を使用する"), page[5]),
                QStringLiteral("chkUseSeiriPrev"));
        v->addWidget(chkUseSeiriPrev);
        auto *plugin = new QGroupBox(QStringLiteral("整理券プラグイン設定"), page[5]);
        plugin->setObjectName(QStringLiteral("Frame10"));
        auto *pl = new QVBoxLayout(plugin);
        pl->addWidget(new QLabel(
            QStringLiteral(
                "整理券プラグイン（整理券プレビューを使用しない場合は、何も入れないでください）："),
            plugin));
        txtSeiriPlgDir = named(new QLineEdit(plugin), QStringLiteral("txtSeiriPlgDir"));
        pl->addWidget(txtSeiriPlgDir);
        v->addWidget(plugin);

        auto *date = new QGroupBox(
            QStringLiteral(
                "日付の設定（整理券プラグインが日付の印字をサポートしているときに有効）"),
            page[5]);
        date->setObjectName(QStringLiteral("Frame7"));
        auto *dl = new QVBoxLayout(date);
        Option4[0] = named(
            new OptionChoice(
                QStringLiteral("システムの日付を使用（整理券印字と同時に日付を更新、デフォルト）"),
                date),
            QStringLiteral("Option4(0)"));
        Option4[1] = named(
            new OptionChoice(
                QStringLiteral("システムの日付を使用（系統設定した時点の日付を保持）"), date),
            QStringLiteral("Option4(1)"));
        Option4[2] = named(new OptionChoice(QStringLiteral("右記の日付に固定"), date),
            QStringLiteral("Option4(2)"));
        OptionChoice::makeGroup({Option4[0], Option4[1], Option4[2]});
        dl->addWidget(Option4[0]);
        dl->addWidget(Option4[1]);
        dl->addWidget(note(QStringLiteral("系統設定した際の日付が保持され、日付が途中で変わっても次"
                                          "回系統設定するまで整理券の日付変更を行いません。"),
            date));
        auto *fixed = new QHBoxLayout;
        Label10 = named(new QLabel(date), QStringLiteral("Label10"));
        Label10->setFrameShape(QFrame::Box);
        Label10->setAlignment(Qt::AlignCenter);
        Label10->setMinimumWidth(90);
        fixed->addWidget(Option4[2]);
        fixed->addWidget(Label10);
        fixed->addStretch();
        dl->addLayout(fixed);
        v->addWidget(date);
        v->addStretch();
    }
}

void frmOption::load()
{
    // First-run values: what the dialog holds when no settings file exists.
    M_Degit1->setDegitSize(0);
    M_Degit1->setValue(QStringLiteral("123"));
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

    Command8[0]->setBackColor(0x00808080);
    Command8[1]->setBackColor(0x00969696);
    Command8[2]->setBackColor(0x0072D2F8);
    Command9[0]->setBackColor(0x00808080);
    Command9[1]->setBackColor(0x0000FFFF);
    Option3[0]->setValue(-1);
    Option3[7]->setValue(-1);
    Option3[3]->setValue(-1);
    Option3[4]->setValue(-1);
    Option6[1]->setValue(-1);
    Option2[0]->setValue(-1);
    Option7[0]->setValue(-1);
    Option2[2]->setValue(-1);
    Option4[0]->setValue(-1);
}

void frmOption::SetProp()
{
    Form1 &board = m_app.board();
    for (int i = 1; i <= 32; ++i)
        board.lblSeiriNum(i)->setVisible(Check1->value() != 0);
    board.SeirikenNumSet(qint16(Combo2->currentIndex()), Check2->value());

    auto paint = [this](M_Degit *box) {
        box->setBackColor(Command8[0]->BackColor());
        box->setBaseForeColor(Command8[1]->BackColor());
        box->setDegitForeColor(Command8[2]->BackColor());
    };
    for (int i = 1; i <= 32; ++i)
        paint(board.Degit(i));
    paint(board.TimeDegit(0));
    paint(board.TimeDegit(1));

    ChimeiCtl_B *chimei = board.ChimeiCtl();
    chimei->setBackColor(Command9[0]->BackColor());
    chimei->setForeColor(Command9[1]->BackColor());
    chimei->setFontMode(qint16(Combo3->currentIndex()));
    chimei->setFontBold(Check4->value() == 1);

    frmCtl &panel = m_app.panel();
    panel.Option4_Click(
        panel.Option4[0]->isChecked() ? 0 : (panel.Option4[1]->isChecked() ? 1 : 2));
}
