#pragma once

#include "options/OptionsHost.h"
#include "panel/PanelHost.h"

#include <QObject>

#include <functional>
#include <memory>

namespace IniRecords {
struct Settings;
}

class AnnouncementEditor;
class DataIo;
class Form1;
class frmCtl;
class FareEditor;
class LiveRecorder;
class frmOption;
class GtfsImportDialog;
class HelpKey;
class HelpWindow;
class mdlIniIo;
class MprisPlayer;
class QDBusConnection;
class mdlM_Tape;
class mdlSeiriken;
class mdlSndAPI;
class OptionValues;
class RemoteBus;
class RouteListWindow;
class TerminationSignals;
class VideoExportDialog;
class WebPanelServer;
class WebPanelWindow;

// The application object: it owns the three windows and the modules whose
// state they share, and runs start-up and shutdown. The options dialog and
// the control panel come into being on their first use, which puts their
// own initialisation at the right point of start-up; the dialog is not
// needed for the first picture, so until it is opened the options are
// values kept by its rules.
class KirevoApp : public QObject, public PanelHost, public OptionsHost
{
    Q_OBJECT
public:
    // A sound player may be given, so that a test can listen to what plays.
    KirevoApp();
    explicit KirevoApp(std::unique_ptr<mdlSndAPI> sound);
    ~KirevoApp() override;

    // The board's load sequence: the windows appear, placed, and the
    // settings file is read last.
    void start();

    Form1 &board() override;
    frmOption &options();
    frmCtl &panel();
    DataIo &dataIo() override;
    mdlSndAPI &sound() override;
    mdlM_Tape &tape() override;
    mdlIniIo &ini();
    mdlSeiriken &seiriken() override;
    void openOptions() override;
    QWidget *panelWindow() override;
    bool takeTicketPlugin(const QString &pluginPath, bool fresh) override;
    void showBacklightPicture() override;
    std::array<quint32, 17> &customColours() override;
    // The route list, made on first use; its routes are set on the panel.
    RouteListWindow &routeList();
    void openRouteList() override;
    bool hasRouteList() const { return m_routeList != nullptr; }
    // The fare editor on a route's fare data file, made on first use; with
    // an empty route, the route set on the panel. With toMissing it starts
    // at the first missing fare. A route it saves that is in force on the
    // board is shown at once.
    void openFareEditor(const QString &route = {}, bool toMissing = false) override;
    FareEditor *fareEditor() const { return m_fareEditor.get(); }

    // "放送を編集…" for a route's announcement file in the announcement
    // folder; an empty route means the route now set.
    void openAnnouncementEditor(const QString &route = {});
    AnnouncementEditor *announcementEditor() const { return m_announcementEditor.get(); }
    // The help at the part about a window (F1 there), the key table, and
    // "バージョン情報"; made on first use.
    void openHelpFor(QWidget *window);
    void openKeyTable();
    void openAbout();
    HelpWindow *help() const { return m_help.get(); }

    // The options' current values, in records 1 to 6: the dialog's
    // controls once it exists, else the values kept for it.
    const IniRecords::Settings &optionValues() override;
    // Writes records 1 to 6 as the dialog does, in its order and with the
    // same effects; 0, or the run-time error that stopped it.
    int SetOptionInfo(const IniRecords::Settings &records);
    // Copies the options into records 1 to 6 of the settings.
    void GetOptionInfo(IniRecords::Settings &records);
    // Pushes the display options to the board and the panel.
    void SetProp();
    void applyDisplayOptions() override { SetProp(); }
    bool hasOptionsDialog() const { return m_options != nullptr; }

    // Start-up steps of the start-up module.
    void InitDegits();
    void InitDefaults();

    // Asks whether to end; on Yes runs the shutdown steps and ends the
    // process. Returns false when the user chose to go on.
    bool confirmShutdown() override;
    // The shutdown steps without the question, for a log-off that allows no
    // question; a failure to save is shown in a box.
    void shutdown();
    // Every request to end that `requests` hears (a termination signal, a
    // hang-up, Ctrl+C) runs the shutdown steps without the question. No one
    // may be there to answer a box, so a failure to save goes to standard
    // error and the process ends with a non-zero status.
    void shutDownOn(const TerminationSignals &requests);
    // A session that ends: asks when the session manager lets it, else
    // shuts down at once. Returns false when the user chose to go on.
    bool endSession(bool mayAsk);

    // Opens the GTFS-JP import, made on first use; over a modal window (the
    // options dialog) it is modal too, so that it can be worked.
    void openGtfsImport() override;
    GtfsImportDialog *gtfsImport() const { return m_gtfsImport.get(); }
    // The live recording of the board, made on first use; the board's menus
    // and the panel's key start and stop it, and every way the program ends
    // finishes its file.
    LiveRecorder &recorder();
    bool hasRecorder() const { return m_recorder != nullptr; }
    bool isRecording() const override;
    QString toggleRecording() override;
    // "動画を書き出す…": a ride rendered into a file by the recording tool,
    // in a process of its own; made on first use.
    void openVideoExport();
    VideoExportDialog *videoExport() const { return m_videoExport.get(); }
    // The recording tool the export runs; the one beside the program unless set.
    void setVideoToolPath(const QString &path) { m_videoTool = path; }
    // "画像として保存…": the board as a PNG file at a chosen scale.
    QString saveStillImage() override;
    // "運賃表を印刷…": the print dialog for the loaded route's fare table,
    // or for a route file of the route list.
    void printFareTable();
    void printFareFile(const QString &path, const QString &route, const QString &name);

    // The announcement list as a media player on `bus`, for the media keys;
    // nothing when the bus is not there, and one line on standard error when
    // another program holds the player's name. Started by the program, never
    // by start(), so that no test's application takes the user's bus.
    void startMediaKeys(const QDBusConnection &bus);
    bool hasMediaKeys() const { return m_mpris != nullptr; }
    // The web panel's server, made on first use; it listens only once it is
    // turned on, from its window or by remote.conf at start-up.
    WebPanelServer &webPanel();
    bool hasWebPanel() const { return m_web != nullptr; }
    // "Web パネル…": its window, not modal.
    void openWebPanel();
    WebPanelWindow *webPanelWindow() const { return m_webWindow.get(); }

    // What ends the process; tests replace it to stay alive.
    void setExitHandler(std::function<void()> handler);
    // The status the process ends with: 1 when the settings could not be
    // saved on a termination signal, else 0.
    int exitStatus() const { return m_exitStatus; }

private:
    OptionValues &storedOptions();
    void shutdownSteps(bool attended);

    std::unique_ptr<DataIo> m_dataIo;
    std::unique_ptr<mdlSndAPI> m_sound;
    std::unique_ptr<mdlM_Tape> m_tape;
    std::unique_ptr<mdlIniIo> m_ini;
    std::unique_ptr<mdlSeiriken> m_seiriken;
    std::unique_ptr<Form1> m_board;
    std::unique_ptr<OptionValues> m_optionValues;
    std::unique_ptr<frmOption> m_options;
    std::unique_ptr<frmCtl> m_panel;
    std::unique_ptr<RouteListWindow> m_routeList;
    std::unique_ptr<GtfsImportDialog> m_gtfsImport;
    std::unique_ptr<AnnouncementEditor> m_announcementEditor;
    std::unique_ptr<HelpWindow> m_help;
    std::unique_ptr<HelpKey> m_helpKey;
    std::unique_ptr<FareEditor> m_fareEditor;
    std::unique_ptr<VideoExportDialog> m_videoExport;
    QString m_videoTool;
    std::function<void()> m_exit;
    int m_exitStatus = 0;
    std::unique_ptr<MprisPlayer> m_mpris;
    std::unique_ptr<WebPanelServer> m_web;
    std::unique_ptr<WebPanelWindow> m_webWindow;
    // The panel served on the session bus, when the desktop has one.
    std::unique_ptr<RemoteBus> m_remoteBus;
    // Last, so that it finishes its file while the board it takes still stands.
    std::unique_ptr<LiveRecorder> m_recorder;
};
