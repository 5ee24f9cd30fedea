/*
 * Turns windows and headings into places in the built-in Markdown documents, and reads those
 * documents. A window is looked up in a fixed table by class or object name, and the heading found
 * there becomes an anchor by the same rule that headingBlock later applies to the loaded document.
 * The two sides meet only through that rule, so a heading reworded in a document must be reworded
 * in the table too. No state is kept apart from the one-time registration of the resources.
 */
#include "help/HelpTopics.h"

#include "platform/AppInfo.h"

#include <QFile>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QtGlobal>

// The documents live in a static library; nothing else names their
// resource, so it is registered by hand before the first read.
static void registerHelpResources()
{
    // A local static is initialised on the first call only, so later reads cost nothing. The
    // function stands outside the namespace because Q_INIT_RESOURCE declares a global function and
    // does not work inside one.
    static const bool registered = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace HelpTopics {

namespace {

const QString Readme = QStringLiteral("README.md");
const QString FareData = QStringLiteral("docs/fare-data.md");
const QString Announcements = QStringLiteral("docs/announcements.md");

struct WindowPlace
{
    // Compared with a window's class names and also with its object name.
    const char *className;
    const char *path;
    // The heading as it is written in the document, not its anchor; placeFor converts it.
    const char *heading;
};

// Each of our windows and the part of the documents that tells of it.
const WindowPlace WindowPlaces[] = {
    {"Form1", "README.md", "使い方"},
    {"frmCtl", "README.md", "キー操作と拡大表示"},
    {"BoardView", "README.md", "キー操作と拡大表示"},
    {"frmOption", "README.md", "使い方"},
    {"RouteListWindow", "docs/fare-data.md", "路線一覧と路線名"},
    {"GtfsImportDialog", "docs/fare-data.md", "本体の中で取り込む（「GTFS-JP から取り込む…」）"},
    {"BoardModelDialog", "docs/fare-data.md", "長い系統：表示器の種類とページ切り替え"},
    {"SpeechSettingsDialog", "docs/announcements.md", "操作"},
    {"AnnouncementEditor", "docs/announcements.md", "放送の編集"},
    {"StillImageDialog", "README.md", "録画と画像"},
    {"WebPanelWindow", "docs/remote.md", "Web パネル"},
    {"VideoExportDialog", "docs/recording.md", "本体から書き出す"},
    {"FareEditor", "docs/fare-data.md", "運賃を編集する（「運賃を編集…」）"},
    {"FareTablePrintDialog", "docs/fare-data.md", "運賃表の印刷（「運賃表を印刷…」）"},
};

} // namespace

QUrl Place::url() const
{
    QUrl url(QStringLiteral("qrc:/help/") + path);
    // With path docs/remote.md and anchor web-パネル the result is qrc:/help/docs/remote.md#web-パネル;
    // an empty anchor adds no fragment.
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

QList<Document> documents()
{
    // The help window finds a document's row by comparing paths, so each must be spelled as a
    // resolved link gives it, relative to /help/.
    return {
        {QStringLiteral("はじめに / README"), Readme},
        {QStringLiteral("運賃データと路線 / Fare data"), FareData},
        {QStringLiteral("放送用データと音声合成 / Announcements"), Announcements},
        {QStringLiteral("デモ用サウンド / Demo sounds"), QStringLiteral("docs/sounds.md")},
        {QStringLiteral("整理券プラグイン / Ticket plug-ins"), QStringLiteral("docs/ticket-plugin.md")},
        {QStringLiteral("運行を動画にする / Recording"), QStringLiteral("docs/recording.md")},
        {QStringLiteral("外部からの操作 / Remote control"), QStringLiteral("docs/remote.md")},
        {QStringLiteral("コードの地図 / Code map"), QStringLiteral("docs/ARCHITECTURE.md")},
    };
}

Place placeFor(const QStringList &classNames, const QString &objectName)
{
    // Class names lead the search, so a derived class's row wins over its base's. The object name
    // is tested along with each class name, so a row matching it can win already in the first
    // round; with an empty class list it is not looked at.
    for (const QString &name : classNames) {
        for (const WindowPlace &place : WindowPlaces) {
            if (name == QLatin1String(place.className) || objectName == QLatin1String(place.className))
                return {QString::fromUtf8(place.path), anchorOf(QString::fromUtf8(place.heading))};
        }
    }
    return {Readme, {}};
}

Place keyTable()
{
    // Must stay the same text as the README's heading, as in the rows for frmCtl and BoardView.
    return {Readme, anchorOf(QStringLiteral("キー操作と拡大表示"))};
}

QString anchorOf(const QString &heading)
{
    QString anchor;
    // Each blank gives its own hyphen, even when the mark between two blanks is dropped: "はじめに /
    // README" becomes "はじめに--readme". Brackets and "…" vanish, while the long vowel mark ー counts
    // as a letter and stays.
    for (const QChar c : heading.toLower()) {
        if (c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'-')
            anchor += c;
        else if (c == u' ')
            anchor += u'-';
    }
    return anchor;
}

int headingBlock(const QTextDocument &document, const QString &anchor)
{
    // A heading that repeats gets -1, -2 … after its name, the way links name it.
    QHash<QString, int> seen;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() <= 0)
            continue;
        const QString base = anchorOf(block.text());
        const int count = seen.value(base, 0);
        // Counted for every heading passed, matching or not, since the suffix depends on all
        // earlier ones: of three headings "操作" the third is found as "操作-2".
        seen.insert(base, count + 1);
        const QString name = count == 0 ? base : QStringLiteral("%1-%2").arg(base).arg(count);
        if (name == anchor)
            return block.blockNumber();
    }
    return -1;
}

QString markdown(const QString &path)
{
    registerHelpResources();
    QFile file(QStringLiteral(":/help/") + path);
    // The caller gets an empty text and no error; HelpWindow::load puts a notice in its place.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString aboutMarkdown()
{
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(AppInfo::versionMajor())
                                .arg(AppInfo::versionMinor())
                                .arg(AppInfo::versionRevision());
    // Both values go in with one arg call at the end, which fills every %1 and %2 in a single
    // pass; %2 occurs twice.
    return QStringLiteral(
        "# バージョン情報 / About\n\n"
        "KirevoVoz4 バージョン %1（Qt %2 で動作 / running on Qt %2）\n\n"
        "## 使っているもののライセンス / Licences of what we use\n\n"
        "| 部品 / Component | 役目 / Use | ライセンス / Licence |\n"
        "|---|---|---|\n"
        "| Qt 6 | 窓と描画 / windows and drawing | LGPL-3 (or GPL-2/3) |\n"
        "| GStreamer 1.x | 音の再生と録画 / sound and recording | LGPL-2.1+ |\n"
        "| FluidSynth | MIDI の音 / MIDI sound | LGPL-2.1+ |\n"
        "| TimGM6mb soundfont | MIDI の音色 / MIDI instruments | GPL-2 |\n"
        "| espeak-ng | 音声合成 / speech | GPL-3+ |\n"
        "| MeCab | 読みの解析 / readings | BSD-3-Clause, LGPL-2.1+ or GPL-2+ (any one) |\n"
        "| IPA 辞書 / IPA dictionary (mecab-ipadic) | 読みの辞書 / reading dictionary | BSD-3-Clause with ICOT terms |\n"
        "| IPA フォント / IPA fonts | 文字 / text | IPA Font License 1.0 |\n"
        "| DotGothic16 | 16 ドットの文字 / 16-dot glyphs | SIL Open Font License 1.1 |\n"
        "| libzip | GTFS-JP の .zip | BSD-3-Clause |\n"
        "| fontconfig | 書体の選択 / font choice | MIT |\n\n"
        "各部品のライセンスの全文は /usr/share/doc/（部品のパッケージ名）/copyright にあります。\n"
        "(The full texts are in /usr/share/doc/PACKAGE/copyright.)\n\n"
        "## 説明書の場所 / Where the documents are\n\n"
        "このヘルプの説明書はプログラムに組み込まれていて、ネットワークは使いません。"
        "元のファイルはソースの README.md と docs/ にあります。\n\n"
        "The documents of this help are built into the program and need no network; "
        "their files are README.md and docs/ in the source.\n")
        .arg(version, QString::fromLatin1(qVersion()));
}

} // namespace HelpTopics
