#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "動画を書き出す…": a ride rendered into a video file by the recording
// tool, started as a process of its own with an argument list, so that the
// panel goes on working while it runs. Its progress lines drive the bar;
// "中止" asks it to stop, and it then takes away everything it wrote.
class VideoExportDialog : public QDialog
{
    Q_OBJECT
public:
    struct Setup
    {
        QString toolPath; // the recording tool; toolBeside() unless a test says otherwise
        QString route; // the route in force, if any
        QStringList routes; // the routes of the fare folder
        int startStop = 1;
        QString fareFolder;
        QString tapeFolder;
        QString model; // the board model's number of boxes; empty: the tool's own
        int scale = 2;
        QString caption; // the suggested line of text on a canvas
        QString outputFolder; // where the file goes unless the user says otherwise
    };

    VideoExportDialog(const Setup &setup, QWidget *parent = nullptr);
    ~VideoExportDialog() override;

    // The recording tool beside the program's executable.
    static QString toolBeside();

    // The tool's arguments for the choices as they stand.
    QStringList arguments() const;
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    QString outputPath() const;

signals:
    // The tool ended: done, failed or stopped; `ok` only when the file is whole.
    void exportFinished(bool ok);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void updateEnabled();
    void suggestOutput();
    void start();
    void cancel();
    void readErrors();
    void ended(int exitCode, QProcess::ExitStatus status);
    void probeTool();
    void showProgress(qint64 done, qint64 total, qint64 videoMs);

    Setup m_setup;
    QProcess m_process;
    QProcess m_probe;
    QElapsedTimer m_clock;
    QByteArray m_errors; // the tool's stderr not yet taken apart
    QString m_lastError;
    bool m_cancelled = false;
    bool m_closeWhenEnded = false;

    QComboBox *m_route = nullptr;
    QSpinBox *m_stop = nullptr;
    QRadioButton *m_auto = nullptr;
    QDoubleSpinBox *m_seconds = nullptr;
    QRadioButton *m_scriptChoice = nullptr;
    QLineEdit *m_script = nullptr;
    QPushButton *m_scriptBrowse = nullptr;
    QRadioButton *m_scaleChoice = nullptr;
    QSpinBox *m_scale = nullptr;
    QRadioButton *m_canvasChoice = nullptr;
    QComboBox *m_canvas = nullptr;
    QLineEdit *m_background = nullptr;
    QLineEdit *m_caption = nullptr;
    QComboBox *m_fps = nullptr;
    QComboBox *m_format = nullptr;
    QCheckBox *m_subtitles = nullptr;
    QCheckBox *m_chapters = nullptr;
    QLineEdit *m_output = nullptr;
    QPushButton *m_outputBrowse = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_close = nullptr;
};
