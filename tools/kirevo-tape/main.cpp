// kirevo-tape: checks a route's announcement file and says its entries.
//
// Exit codes: 0 done, 1 the input or output failed (one line on stderr),
// 2 the command line was wrong (usage on stderr).

#include "sound/WavFile.h"
#include "speech/EspeakVoice.h"
#include "speech/MecabTagger.h"
#include "speech/SpeechVoice.h"
#include "speech/TapeFile.h"

#include "ToolOutput.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Lists an announcement file with the reading of each text, or turns those texts, or one given
// sentence, into WAV files. main picks the command from the number and shape of the arguments, and
// open then gathers what that command needs into an Opened. Both kinds of output get their
// readings from the tagger; the say commands pass them on to the voice through speech. Errors
// travel up as exit codes, where 0 means carry on and anything else is returned unchanged.
const char Usage[]
    = "使い方 / Usage:\n"
      "  kirevo-tape check FILE              放送用データを読み、各行の番号・StepFlag・\n"
      "                                      SoundFlag・文・読み (カタカナ) を表示する\n"
      "                                      (read an announcement file and print each line's\n"
      "                                      number, flags, text and the reading spoken)\n"
      "                                      ルビ ｜語《よみ》・漢字《よみ》 は、その読みで\n"
      "                                      読む (a ruby is spoken in place of its word)\n"
      "  kirevo-tape say FILE DIR            各行の音声を DIR/行番号.wav に書く\n"
      "                                      (空の文はファイルなし)\n"
      "                                      (write each line's speech as DIR/N.wav;\n"
      "                                      an empty text writes no file)\n"
      "  kirevo-tape say --text 文 OUT.wav   一文を OUT.wav に書く\n"
      "                                      (say one sentence into OUT.wav)\n"
      "  kirevo-tape --help                  この説明 (this text)\n"
      "\n"
      "音声の速さ・高さ・音量は本体の「調整」で保存した設定を使います。\n"
      "(The speed, pitch and volume are those saved with the panel's 調整 button.)\n"
      "出力ファイルに - と書くと標準出力へ。入力は通常のファイルだけです。\n"
      "(an output file of - is standard output; inputs must be regular files)\n";

constexpr ToolOutput Tool(
    "kirevo-tape", Usage, "読み込めません (cannot read)", "書き込めません (cannot write)");

// Reads an announcement file as the board does; on failure the message
// names the file and, where there is one, the line. Returns 0 or the exit
// code.
int readTape(const QString &path, TapeFile::Result &result)
{
    QByteArray bytes;
    // One byte past the limit, so that the reader refuses a larger file.
    if (const int status = Tool.readFile(path, bytes, TapeFile::MaxFileBytes + 1); status != 0)
        return status;
    result = TapeFile::read(bytes);
    if (!result.ok()) {
        const QString place
            = result.errorLine > 0 ? QStringLiteral("%1:%2").arg(path).arg(result.errorLine) : path;
        // The line is reported here, so callers only hand the code on.
        return Tool.fail(place, result.error);
    }
    return 0;
}

// What a command works with.
struct Opened
{
    TapeFile::Result tape;
    // Owned here and released with the Opened, while voice below is a plain pointer to a shared
    // instance and must not be deleted.
    std::unique_ptr<MecabTagger> tagger;
    // Stays null when only the reader was asked for, so only commands that open with
    // ReaderAndVoice may dereference it.
    EspeakVoice *voice = nullptr;
};

// Kept apart so that check works on a machine without the Japanese voice.
enum class Needs { Reader, ReaderAndVoice };

// Opens what a command needs, the announcement file first when there is
// one, and stops at the first thing missing. Returns 0 or the exit code.
int open(const std::optional<QString> &tapePath, Needs needs, Opened &opened)
{
    if (tapePath) {
        if (const int status = readTape(*tapePath, opened.tape); status != 0)
            return status;
    }
    // Needed by every command, as both the listing and the speech start from a reading.
    opened.tagger = MecabTagger::open();
    if (!opened.tagger)
        return Tool.fail(QStringLiteral("mecab"),
            QStringLiteral("形態素解析の辞書 (mecab-ipadic-utf8) がありません "
                           "(the MeCab UTF-8 IPA dictionary is missing)"));
    if (needs == Needs::ReaderAndVoice) {
        opened.voice = EspeakVoice::instance();
        if (!opened.voice)
            return Tool.fail(QStringLiteral("espeak-ng"),
                QStringLiteral(
                    "日本語の声がありません (espeak-ng or its Japanese voice is missing)"));
    }
    return 0;
}

// The listing separates its columns with tabs, so a tab inside a text would look like a column
// border. The text is taken by value, which leaves the entry itself unchanged.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

int checkCommand(const QString &path)
{
    Opened opened;
    if (const int status = open(path, Needs::Reader, opened); status != 0)
        return status;
    const TapeFile::Result &tape = opened.tape;
    // Printed in one piece, so that a failure never leaves half a listing.
    QByteArray out;
    for (qsizetype i = 0; i < tape.entries.size(); ++i) {
        const TapeEntry &e = tape.entries[i];
        // Lines count from 1, matching the file names that say writes. The last two values go into
        // a single arg call, which fills both places in one pass; in separate calls, a %5 inside
        // the text would be replaced by the reading.
        out += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                   .arg(i + 1)
                   .arg(e.StepFlag)
                   .arg(e.SoundFlag)
                   .arg(oneLine(e.Text), opened.tagger->reading(e.Text))
                   .toUtf8();
    }
    return Tool.writeStdout(out);
}

// The speech of one text, or an empty array when there is nothing to say.
std::vector<qint16> speech(
    MecabTagger &tagger, EspeakVoice &voice, const SpeechVoice &settings, const QString &text)
{
    std::vector<qint16> samples;
    const QString reading = tagger.reading(text);
    // A text with no reading gives no samples and never reaches the voice. The callers treat that
    // differently: one reports a failure, the other skips the entry.
    if (reading.isEmpty())
        return samples;
    // The speech comes in pieces, which are appended in order. samples is a local held by
    // reference, so synthesize has to make all its calls before it returns.
    voice.synthesize(reading, settings, [&samples](std::span<const qint16> piece) {
        samples.insert(samples.end(), piece.begin(), piece.end());
        return true;
    });
    return samples;
}

int sayTextCommand(const QString &text, const QString &outPath)
{
    Opened opened;
    // With no path given, opened.tape stays as constructed and is not used by this command.
    if (const int status = open(std::nullopt, Needs::ReaderAndVoice, opened); status != 0)
        return status;
    const SpeechVoice settings = SpeechVoice::load(SpeechVoice::defaultPath());
    const std::vector<qint16> samples = speech(*opened.tagger, *opened.voice, settings, text);
    // Here the sentence is all there is to say, so silence is a failure and no file is written.
    if (samples.empty())
        return Tool.fail(QStringLiteral("--text"),
            QStringLiteral("読める文字がありません (nothing in the text can be said)"));
    return Tool.writeWhole(outPath, WavFile::pcm16Mono(samples, opened.voice->sampleRate()));
}

// The folders of a path that do not exist yet, the deepest first.
QStringList missingFolders(const QString &dirPath)
{
    QStringList missing;
    QFileInfo at(QDir::cleanPath(QDir(dirPath).absolutePath()));
    while (!at.exists() && !at.isSymLink() && !at.isRoot()) {
        missing.append(at.absoluteFilePath());
        at = QFileInfo(at.absolutePath());
    }
    return missing;
}

// What a run that failed part way made, taken away again: the files it
// added and the folders it made, which are then empty. A file that stood
// there before is never removed, nor a folder something else now fills.
struct Made
{
    QStringList files;
    QStringList folders; // the deepest first
    void undo() const
    {
        for (const QString &file : files)
            QFile::remove(file);
        for (const QString &folder : folders)
            QDir().rmdir(folder);
    }
};

int sayFileCommand(const QString &path, const QString &dirPath)
{
    Opened opened;
    if (const int status = open(path, Needs::ReaderAndVoice, opened); status != 0)
        return status;
    Made made;
    made.folders = missingFolders(dirPath);
    if (!QDir().mkpath(dirPath)) {
        made.undo();
        return Tool.fail(
            dirPath, QStringLiteral("フォルダーを作れません (cannot make the folder)"));
    }
    const SpeechVoice settings = SpeechVoice::load(SpeechVoice::defaultPath());
    const QDir dir(dirPath);
    int written = 0;
    for (qsizetype i = 0; i < opened.tape.entries.size(); ++i) {
        const std::vector<qint16> samples
            = speech(*opened.tagger, *opened.voice, settings, opened.tape.entries[i].Text);
        if (samples.empty())
            continue;
        const QString out = dir.filePath(QStringLiteral("%1.wav").arg(i + 1));
        const bool isNew = !QFileInfo::exists(out) && !QFileInfo(out).isSymLink();
        if (const int status
            = Tool.writeWhole(out, WavFile::pcm16Mono(samples, opened.voice->sampleRate()), {path});
            status != 0) {
            made.undo();
            return status;
        }
        if (isNew)
            made.files.append(out);
        ++written;
    }
    ToolOutput::printLine(
        stdout, QStringLiteral("%1 件の WAV を書きました (wrote %1 WAV files)").arg(written));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing is drawn, so the core application is enough and no display platform is involved.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    if (ToolOutput::asksForHelp(args))
        return Tool.help();
    if (args.size() == 2 && args[0] == QLatin1String("check"))
        return checkCommand(args[1]);
    // Has to be told apart from the folder form below: this one has four arguments, that one
    // three.
    if (args.size() == 4 && args[0] == QLatin1String("say") && args[1] == QLatin1String("--text"))
        return sayTextCommand(args[2], args[3]);
    // The dash test keeps an incomplete say --text from being read as a file called --text. A file
    // whose name starts with a dash can be given as ./-name.
    if (args.size() == 3 && args[0] == QLatin1String("say")
        && !args[1].startsWith(QLatin1Char('-')))
        return sayFileCommand(args[1], args[2]);
    return Tool.usage();
}
