/*
 * Collects the choices for a video in a form, turns them into an argument list and runs the
 * recording tool with it as a child process. Control goes from start through arguments to
 * m_process, whose stderr comes back through readErrors to showProgress, until ended reports the
 * result and unlocks the form. What is allowed at a given moment rests on isRunning, which reads
 * the process state itself, so there is no separate flag to keep in step. A cancelled run also
 * finishes in ended, where m_cancelled and m_closeWhenEnded decide the wording and whether the
 * window goes too.
 */
#include "record/VideoExportDialog.h"

#include "dialogs/MessageBox.h"
#include "platform/OpenFolder.h"
#include "record/CanvasLayout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <csignal>

namespace {

// Packs several widgets side by side into one, because a form row has a single field. The zero
// margins keep the box in line with rows that hold a lone widget.
QWidget *row(QWidget *parent, std::initializer_list<QWidget *> widgets)
{
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return box;
}

// Splits whole seconds into minutes and seconds from 60 on: 59 gives "59 秒", 60 gives "1 分 0 秒"
// and 125 gives "2 分 5 秒".
QString timeText(qint64 seconds)
{
    return seconds >= 60 ? QStringLiteral("%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60)
                         : QStringLiteral("%1 秒").arg(seconds);
}

} // namespace

VideoExportDialog::VideoExportDialog(const Setup &setup, QWidget *parent)
    : QDialog(parent)
    , m_setup(setup)
{
    setObjectName(QStringLiteral("VideoExportDialog"));
    setWindowTitle(QStringLiteral("動画を書き出す"));
    buildControls();
    m_process.setProgram(m_setup.toolPath);
    // Progress and error lines are read from stderr, so stdout must not be merged into it, or its
    // text would end up between them.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    connect(&m_process, &QProcess::readyReadStandardError, this, &VideoExportDialog::readErrors);
    connect(&m_process, &QProcess::finished, this, &VideoExportDialog::ended);
    // QProcess does not emit finished for a program that could not be started, so that case is
    // passed to ended by hand. Other errors are left out here: a crash also emits finished, and
    // ended would otherwise run twice for it.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(-1, QProcess::CrashExit);
    });
    // Comes after buildControls, since the probe's answer sets the two check boxes made there.
    probeTool();
    updateEnabled();
}

VideoExportDialog::~VideoExportDialog()
{
    // Only when the program itself ends: the tool is asked to stop and given
    // the time to take its output away.
    m_probe.kill();
    m_probe.waitForFinished(1000);
    if (isRunning()) {
        // Waiting below can deliver the finished signal; cut off first, it cannot run ended, with
        // its message boxes, on a dialog that is being destroyed.
        m_process.disconnect(this);
        m_process.terminate();
        // The polite stop gets up to five seconds, then the tool is killed and waited for up to
        // one more, so that the program's end is delayed but not held up for good.
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
}

QString VideoExportDialog::toolBeside()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kirevo-record"));
}

void VideoExportDialog::buildControls()
{
    auto *form = new QFormLayout;

    m_route = new QComboBox(this);
    m_route->setObjectName(QStringLiteral("route"));
    // Editable, so a route missing from the list can still be typed.
    m_route->setEditable(true);
    QStringList routes = m_setup.routes;
    // The route in force moves to the front without appearing twice, and the first item is the one
    // a combo box selects. With 10, 12, 15 in the list and 12 in force, the order becomes 12, 10,
    // 15.
    if (!m_setup.route.isEmpty()) {
        routes.removeAll(m_setup.route);
        routes.prepend(m_setup.route);
    }
    m_route->addItems(routes);
    m_route->setAccessibleName(QStringLiteral("系統"));
    form->addRow(QStringLiteral("系統:"), m_route);

    m_stop = new QSpinBox(this);
    m_stop->setObjectName(QStringLiteral("startStop"));
    m_stop->setRange(1, 300);
    m_stop->setValue(std::clamp(m_setup.startStop, 1, 300));
    m_stop->setAccessibleName(QStringLiteral("始めの停留所"));
    form->addRow(QStringLiteral("始めの停留所:"), m_stop);

    m_auto = new QRadioButton(QStringLiteral("自動 (停留所ごとの秒数)"), this);
    m_auto->setObjectName(QStringLiteral("planAuto"));
    m_auto->setChecked(true);
    m_seconds = new QDoubleSpinBox(this);
    m_seconds->setObjectName(QStringLiteral("secondsPerStop"));
    m_seconds->setRange(0.5, 3600);
    m_seconds->setDecimals(1);
    m_seconds->setValue(5);
    m_seconds->setAccessibleName(QStringLiteral("停留所ごとの秒数"));
    m_scriptChoice = new QRadioButton(QStringLiteral("台本"), this);
    m_scriptChoice->setObjectName(QStringLiteral("planScript"));
    m_script = new QLineEdit(this);
    m_script->setObjectName(QStringLiteral("scriptPath"));
    m_script->setAccessibleName(QStringLiteral("台本のファイル"));
    m_scriptBrowse = new QPushButton(QStringLiteral("参照…"), this);
    connect(m_scriptBrowse, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, QStringLiteral("台本"), m_script->text());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        // Backing out of the file dialog leaves the path as it was.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            m_script->setText(dialog.selectedFiles().constFirst());
    });
    form->addRow(QStringLiteral("運行:"), row(this, {m_auto, m_seconds}));
    form->addRow(QString(), row(this, {m_scriptChoice, m_script, m_scriptBrowse}));

    m_scaleChoice = new QRadioButton(QStringLiteral("倍率"), this);
    m_scaleChoice->setObjectName(QStringLiteral("sizeScale"));
    m_scaleChoice->setChecked(true);
    m_scale = new QSpinBox(this);
    m_scale->setObjectName(QStringLiteral("scale"));
    m_scale->setRange(1, 8);
    m_scale->setPrefix(QStringLiteral("×"));
    m_scale->setValue(std::clamp(m_setup.scale, 1, 8));
    m_scale->setAccessibleName(QStringLiteral("倍率"));
    m_canvasChoice = new QRadioButton(QStringLiteral("動画サイト向けの画面"), this);
    m_canvasChoice->setObjectName(QStringLiteral("sizeCanvas"));
    m_canvas = new QComboBox(this);
    m_canvas->setObjectName(QStringLiteral("canvas"));
    m_canvas->setAccessibleName(QStringLiteral("画面の大きさ"));
    for (const CanvasLayout::Preset &p : CanvasLayout::presets()) {
        // A preset higher than it is wide is marked as upright. The label is for reading; the
        // item's data holds the preset's name, which arguments passes to --canvas.
        const bool upright = p.size.height() > p.size.width();
        m_canvas->addItem(QStringLiteral("%1 × %2%3")
                              .arg(p.size.width())
                              .arg(p.size.height())
                              .arg(upright ? QStringLiteral(" (縦)") : QString()),
            p.name);
    }
    form->addRow(QStringLiteral("大きさ:"), row(this, {m_scaleChoice, m_scale}));
    form->addRow(QString(), row(this, {m_canvasChoice, m_canvas}));
    m_background = new QLineEdit(QStringLiteral("#000000"), this);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setAccessibleName(QStringLiteral("地の色か画像"));
    m_background->setToolTip(QStringLiteral("#203040 のような色か、画像ファイル"));
    form->addRow(QStringLiteral("地 (色か画像):"), m_background);
    m_caption = new QLineEdit(m_setup.caption, this);
    m_caption->setObjectName(QStringLiteral("caption"));
    m_caption->setAccessibleName(QStringLiteral("画面の文字"));
    form->addRow(QStringLiteral("文字:"), m_caption);

    m_fps = new QComboBox(this);
    m_fps->setObjectName(QStringLiteral("fps"));
    // The number is stored as item data too, and that is what arguments reads, so the visible text
    // can change without changing the command line.
    m_fps->addItem(QStringLiteral("30"), 30);
    m_fps->addItem(QStringLiteral("60"), 60);
    m_fps->setAccessibleName(QStringLiteral("毎秒のコマ数"));
    form->addRow(QStringLiteral("毎秒のコマ数:"), m_fps);
    m_format = new QComboBox(this);
    m_format->setObjectName(QStringLiteral("format"));
    // The data serves twice: as the value of --format and, in suggestOutput, as the extension of
    // the suggested file. A new format needs a word that fits both.
    m_format->addItem(QStringLiteral("WebM (VP8 + Opus)"), QStringLiteral("webm"));
    m_format->addItem(QStringLiteral("MP4 (H.264 + AAC)"), QStringLiteral("mp4"));
    m_format->setAccessibleName(QStringLiteral("形式"));
    form->addRow(QStringLiteral("形式:"), m_format);
    m_subtitles = new QCheckBox(QStringLiteral("字幕"), this);
    m_subtitles->setObjectName(QStringLiteral("subtitles"));
    m_chapters = new QCheckBox(QStringLiteral("チャプター"), this);
    m_chapters->setObjectName(QStringLiteral("chapters"));
    // Offered once the tool says it has them (probeTool).
    m_subtitles->setEnabled(false);
    m_chapters->setEnabled(false);
    form->addRow(QString(), row(this, {m_subtitles, m_chapters}));

    m_output = new QLineEdit(this);
    m_output->setObjectName(QStringLiteral("output"));
    m_output->setAccessibleName(QStringLiteral("書き出すファイル"));
    m_outputBrowse = new QPushButton(QStringLiteral("参照…"), this);
    connect(m_outputBrowse, &QPushButton::clicked, this, [this] {
        QFileDialog dialog(this, windowTitle(), m_output->text());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A path picked here differs from the remembered suggestion, so suggestOutput leaves it
        // alone from then on.
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            m_output->setText(dialog.selectedFiles().constFirst());
    });
    form->addRow(QStringLiteral("ファイル:"), row(this, {m_output, m_outputBrowse}));
    // Needs the route and format boxes to exist, as it reads both. Their change signals are
    // connected further down, after this first call, so filling the boxes does not trigger it too
    // early.
    suggestOutput();

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progress"));
    // The bar counts in thousandths, the unit that showProgress computes and ended sets when the
    // file is done.
    m_progress->setRange(0, 1000);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));

    m_start = new QPushButton(QStringLiteral("書き出す"), this);
    m_start->setObjectName(QStringLiteral("start"));
    m_start->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("中止"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_close->setObjectName(QStringLiteral("close"));
    auto *buttons = new QDialogButtonBox(this);
    // Start and cancel have the action role because neither of them closes the dialog; they are
    // wired to their own methods below.
    buttons->addButton(m_start, QDialogButtonBox::ActionRole);
    buttons->addButton(m_cancel, QDialogButtonBox::ActionRole);
    buttons->addButton(m_close, QDialogButtonBox::RejectRole);
    connect(m_start, &QPushButton::clicked, this, &VideoExportDialog::start);
    connect(m_cancel, &QPushButton::clicked, this, &VideoExportDialog::cancel);
    // Goes through close so that closeEvent can hold the window back while the tool is still
    // running.
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    for (QRadioButton *choice : {m_auto, m_scriptChoice, m_scaleChoice, m_canvasChoice})
        connect(choice, &QRadioButton::toggled, this, &VideoExportDialog::updateEnabled);
    connect(m_format, &QComboBox::currentIndexChanged, this, &VideoExportDialog::suggestOutput);
    connect(m_route, &QComboBox::currentTextChanged, this, &VideoExportDialog::suggestOutput);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_progress);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
}

// Derives the state of the controls from the process and the choice buttons, so it can be called
// at any time and in any order. While the tool runs, the inputs handled here are locked, which
// keeps the form showing what the tool was started with; a field that belongs to a choice also
// needs that choice to be checked.
void VideoExportDialog::updateEnabled()
{
    const bool idle = !isRunning();
    for (QWidget *w : std::initializer_list<QWidget *> {m_route, m_stop, m_auto, m_scriptChoice,
             m_scaleChoice, m_canvasChoice, m_fps, m_format, m_output, m_outputBrowse})
        w->setEnabled(idle);
    m_seconds->setEnabled(idle && m_auto->isChecked());
    m_script->setEnabled(idle && m_scriptChoice->isChecked());
    m_scriptBrowse->setEnabled(idle && m_scriptChoice->isChecked());
    m_scale->setEnabled(idle && m_scaleChoice->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *> {m_canvas, m_background, m_caption})
        w->setEnabled(idle && m_canvasChoice->isChecked());
    m_start->setEnabled(idle);
    m_cancel->setEnabled(!idle);
}

// Builds a name from the route, the current time to the second and the format's extension, such as
// kirevo-12-(time).webm. Without a route the word "ride" takes its place, and without an output
// folder the home folder is used.
void VideoExportDialog::suggestOutput()
{
    // Only a name the dialog suggested itself follows the route and the format.
    const QString ext = m_format->currentData().toString();
    const QString current = m_output->text();
    // The last suggestion is kept as a property of the field and compared with its text: equal
    // means untouched, different means the user's own. An empty field counts as free and is filled
    // again.
    if (!current.isEmpty() && m_output->property("suggested").toString() != current) {
        return;
    }
    const QString folder
        = m_setup.outputFolder.isEmpty() ? QDir::homePath() : m_setup.outputFolder;
    const QString name = QStringLiteral("kirevo-%1-%2.%3")
                             .arg(m_route->currentText().isEmpty() ? QStringLiteral("ride")
                                                                   : m_route->currentText(),
                                 QDateTime::currentDateTime().toString(
                                     QStringLiteral("yyyyMMdd-HHmmss")),
                                 ext);
    const QString path = QDir(folder).filePath(name);
    m_output->setText(path);
    // Has to be set together with the text; otherwise the next change of route or format would
    // take this suggestion for the user's own name.
    m_output->setProperty("suggested", path);
}

QString VideoExportDialog::outputPath() const
{
    return m_output->text();
}

// Builds the list as separate elements, so spaces in a path or caption need no quoting. Route 12
// from stop 3, 5 seconds a stop, scale 2, 30 frames and WebM, with no folders or model set, gives:
// --progress --stop 3 --auto 5.0 --scale 2 --fps 30 --format webm -- 12 and the file.
QStringList VideoExportDialog::arguments() const
{
    QStringList a {QStringLiteral("--progress"), QStringLiteral("--stop"),
        QString::number(m_stop->value())};
    if (m_scriptChoice->isChecked())
        a << QStringLiteral("--script") << m_script->text();
    else
        a << QStringLiteral("--auto") << QString::number(m_seconds->value(), 'f', 1);
    // An empty setting leaves its option out altogether, instead of passing an empty value.
    if (!m_setup.fareFolder.isEmpty())
        a << QStringLiteral("--fare-folder") << m_setup.fareFolder;
    if (!m_setup.tapeFolder.isEmpty())
        a << QStringLiteral("--tape-folder") << m_setup.tapeFolder;
    if (!m_setup.model.isEmpty())
        a << QStringLiteral("--model") << m_setup.model;
    if (m_canvasChoice->isChecked()) {
        a << QStringLiteral("--canvas") << m_canvas->currentData().toString();
        if (!m_background->text().trimmed().isEmpty())
            a << QStringLiteral("--background") << m_background->text().trimmed();
        if (!m_caption->text().isEmpty())
            a << QStringLiteral("--caption") << m_caption->text();
    } else {
        a << QStringLiteral("--scale") << QString::number(m_scale->value());
    }
    a << QStringLiteral("--fps") << m_fps->currentData().toString();
    a << QStringLiteral("--format") << m_format->currentData().toString();
    // Both boxes start disabled and probeTool unlocks them, so an option that the tool's help did
    // not mention is not passed.
    if (m_subtitles->isEnabled() && m_subtitles->isChecked())
        a << QStringLiteral("--subtitles");
    if (m_chapters->isEnabled() && m_chapters->isChecked())
        a << QStringLiteral("--chapters");
    // Whatever the names hold, they are values, never options.
    a << QStringLiteral("--") << m_route->currentText().trimmed() << m_output->text();
    return a;
}

void VideoExportDialog::probeTool()
{
    // The tool's help says which options it has; asked in the background.
    m_probe.setProgram(m_setup.toolPath);
    m_probe.setArguments({QStringLiteral("--help")});
    connect(&m_probe, &QProcess::finished, this, [this] {
        // Both channels are searched, so it does not matter to which one the tool prints its help.
        // If the tool cannot be started, finished does not come and the two boxes stay disabled.
        const QString help = QString::fromUtf8(m_probe.readAllStandardOutput()
            + m_probe.readAllStandardError());
        m_subtitles->setEnabled(help.contains(QLatin1String("--subtitles")) && !isRunning());
        m_chapters->setEnabled(help.contains(QLatin1String("--chapters")) && !isRunning());
    });
    m_probe.start();
}

// Checks the input, clears what the previous run left behind and launches the tool. The result
// arrives later, in ended.
void VideoExportDialog::start()
{
    if (isRunning())
        return;
    if (m_output->text().trimmed().isEmpty() || m_route->currentText().trimmed().isEmpty()) {
        m_status->setText(QStringLiteral("系統とファイルを入れてください"));
        return;
    }
    m_cancelled = false;
    m_errors.clear();
    m_lastError.clear();
    // showProgress does not let the bar go back, so without this reset a second export would stay
    // at the mark of the first.
    m_progress->setValue(0);
    m_status->setText(QStringLiteral("書き出しています…"));
    m_process.setArguments(arguments());
    // The estimate of the time left is measured from here.
    m_clock.start();
    m_process.start();
    // Comes after the process start, because isRunning reads the process state; called earlier, it
    // would leave the form unlocked and the cancel button grey.
    updateEnabled();
}

void VideoExportDialog::cancel()
{
    if (!isRunning())
        return;
    // Lets ended tell a wished stop from a failure. Should the tool still end normally with code
    // 0, ended reports success, since it looks at that first.
    m_cancelled = true;
    m_status->setText(QStringLiteral("中止しています…"));
    // The tool catches SIGTERM between two frames and removes what it wrote.
    m_process.terminate();
}

// Cuts the collected stderr into lines. Data arrives in arbitrary pieces, so an unfinished line
// waits in m_errors for the next call, and text is decoded per whole line so that no multi-byte
// character is split. Progress lines go to showProgress; of the others, the last one that is not
// blank is kept for the failure message.
void VideoExportDialog::readErrors()
{
    m_errors += m_process.readAllStandardError();
    qsizetype end = 0;
    while ((end = m_errors.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_errors.left(end));
        m_errors.remove(0, end + 1);
        const QStringList words = line.split(QLatin1Char(' '));
        // "progress DONE TOTAL VIDEO_MS"; a tool of before said no VIDEO_MS.
        if ((words.size() == 3 || words.size() == 4) && words[0] == QLatin1String("progress")) {
            // With three words there is no video time to parse, so its check counts as passed and
            // -1 stands for unknown. "progress 30 120 4000" gives 30 of 120 and 4 seconds of
            // video; "progress 30 x" fails the check and is kept as an error line.
            bool doneOk = false, totalOk = false, videoOk = words.size() == 3;
            const qint64 done = words[1].toLongLong(&doneOk);
            const qint64 total = words[2].toLongLong(&totalOk);
            const qint64 videoMs = words.size() == 4 ? words[3].toLongLong(&videoOk) : -1;
            if (doneOk && totalOk && videoOk) {
                showProgress(done, total, videoMs);
                continue;
            }
        }
        if (!line.trimmed().isEmpty())
            m_lastError = line;
    }
}

void VideoExportDialog::showProgress(qint64 done, qint64 total, qint64 videoMs)
{
    // A total of 0 would be divided by below.
    if (total <= 0 || done < 0)
        return;
    // The bar never goes back, whatever a line says; the time left is the
    // wall time so far for each share done, so it is 0 once all is done.
    const qint64 thousandths = std::max<qint64>(
        m_progress->value(), std::min<qint64>(1000, qint64(double(done) * 1000 / double(total))));
    m_progress->setValue(int(thousandths));
    const qint64 spent = m_clock.elapsed();
    // The share is a divisor, so the status text stays as it was until the first thousandth is
    // reached.
    if (thousandths > 0 && spent > 0) {
        // Milliseconds are rounded up to whole seconds. At 30 of 120 the share is 250; after 10000
        // ms, 10000 × 750 / 250 is 30000 ms, shown as 30 seconds, while 30001 ms would show as 31.
        const qint64 left = (spent * (1000 - thousandths) / thousandths + 999) / 1000;
        const QString video = videoMs >= 0
            ? QStringLiteral("（動画 %1）").arg(timeText(videoMs / 1000))
            : QString();
        m_status->setText(QStringLiteral("書き出しています… %1%%2、残り約 %3")
                              .arg(thousandths / 10)
                              .arg(video, timeText(left)));
    }
}

// The common end of a run, reached from finished and from a failed start. The order matters:
// remaining output is read first, then the form is unlocked and the status set, listeners are
// told, and message boxes come last because they wait for the user.
void VideoExportDialog::ended(int exitCode, QProcess::ExitStatus status)
{
    readErrors();
    // What is left has no line end, yet it may be the tool's final message, so it replaces the
    // last error line.
    if (!m_errors.isEmpty())
        m_lastError = QString::fromUtf8(m_errors);
    m_errors.clear();
    const bool ok = status == QProcess::NormalExit && exitCode == 0;
    updateEnabled();
    if (ok) {
        // Fills the bar even if the last progress line stopped short of the total.
        m_progress->setValue(1000);
        m_status->setText(QStringLiteral("書き出しました: %1").arg(m_output->text()));
    } else if (m_cancelled) {
        m_progress->setValue(0);
        m_status->setText(QStringLiteral("中止しました。何も書いていません"));
    } else {
        m_status->setText(QStringLiteral("書き出せませんでした"));
    }
    emit exportFinished(ok);
    // The user has already asked to close, so no box is shown. The process has ended by now, and
    // closeEvent lets this second close through.
    if (m_closeWhenEnded) {
        close();
        return;
    }
    if (ok) {
        const QString folder = QFileInfo(m_output->text()).absolutePath();
        if (MessageBox::show(this, QStringLiteral("動画を書き出しました。フォルダーを開きますか？"),
                windowTitle(), MessageBox::Yes | MessageBox::No, MessageBox::Question)
            == MessageBox::Yes)
            OpenFolder(folder);
        m_output->setProperty("suggested", QString());
        // An emptied field makes suggestOutput fill in a name with a new time, so the next export
        // does not aim at the file just written. After a failure or a stop the name stays, ready
        // for another try.
        m_output->clear();
        suggestOutput();
    } else if (!m_cancelled) {
        // If the tool ended by itself, its own last line explains the failure; if it crashed or
        // did not start, QProcess's error text does, together with the tool's path.
        const QString why = status == QProcess::NormalExit
            ? m_lastError
            : QStringLiteral("%1: %2").arg(m_setup.toolPath, m_process.errorString());
        MessageBox::show(this, QStringLiteral("動画を書き出せませんでした"), windowTitle(),
            MessageBox::Ok, MessageBox::Warning, MessageBox::NoButton, why.left(400));
    }
}

void VideoExportDialog::closeEvent(QCloseEvent *event)
{
    // Closing while the tool runs stops it; the window goes once it has.
    if (isRunning()) {
        // The window stays open for now: cancel returns at once, and ended calls close again when
        // the tool is gone.
        m_closeWhenEnded = true;
        cancel();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
