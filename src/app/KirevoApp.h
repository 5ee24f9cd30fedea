#pragma once

#include <QObject>

#include <functional>
#include <memory>

class DataIo;
class Form1;
class frmCtl;
class frmOption;
class mdlIniIo;
class mdlM_Tape;
class mdlSeiriken;
class mdlSndAPI;

// The application object: it owns the three windows and the modules whose
// state they share, and runs start-up and shutdown. The options dialog and
// the control panel come into being on their first use, which puts their
// own initialisation at the right point of start-up.
class KirevoApp : public QObject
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

    Form1 &board();
    frmOption &options();
    frmCtl &panel();
    DataIo &dataIo();
    mdlSndAPI &sound();
    mdlM_Tape &tape();
    mdlIniIo &ini();
    mdlSeiriken &seiriken();

    // Start-up steps of the start-up module.
    void InitDegits();
    void InitDefaults();

    // Asks whether to end; on Yes runs the shutdown steps and ends the
    // process. Returns false when the user chose to go on.
    bool confirmShutdown();
    // The shutdown steps without the question: for a log-off that allows no
    // question and for a termination signal.
    void shutdown();
    // A session that ends: asks when the session manager lets it, else
    // shuts down at once. Returns false when the user chose to go on.
    bool endSession(bool mayAsk);

    // What ends the process; tests replace it to stay alive.
    void setExitHandler(std::function<void()> handler);

private:
    std::unique_ptr<DataIo> m_dataIo;
    std::unique_ptr<mdlSndAPI> m_sound;
    std::unique_ptr<mdlM_Tape> m_tape;
    std::unique_ptr<mdlIniIo> m_ini;
    std::unique_ptr<mdlSeiriken> m_seiriken;
    std::unique_ptr<Form1> m_board;
    std::unique_ptr<frmOption> m_options;
    std::unique_ptr<frmCtl> m_panel;
    std::function<void()> m_exit;
};
