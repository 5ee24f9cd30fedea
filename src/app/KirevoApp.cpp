#include "app/KirevoApp.h"

#include "app/mdlIniIo.h"
#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "editor/AnnouncementEditor.h"
#include "editor/FareEditor.h"
#include "faredata/DataIo.h"
#include "faredata/RouteFiles.h"
#include "faredata/RouteName.h"
#include "board/BoardView.h"
#include "faredata/RouteListWindow.h"
#include "gtfs/GtfsImportDialog.h"
#include "help/HelpKey.h"
#include "help/HelpTopics.h"
#include "help/HelpWindow.h"
#include "options/ColourButton.h"
#include "options/OptionCheck.h"
#include "options/OptionValues.h"
#include "options/frmOption.h"
#include "panel/PicturePane.h"
#include "panel/RouteSetting.h"
#include "panel/PanelActions.h"
#include "panel/frmCtl.h"
#include "platform/SystemClock.h"
#include "platform/TerminationSignals.h"
#include "platform/WindowFrame.h"
#include "print/FareTablePrintDialog.h"
#include "record/LiveRecorder.h"
#include "record/RecordingChoice.h"
#include "record/StillImageDialog.h"
#include "record/VideoExportDialog.h"
#include "remote/MprisPlayer.h"
#include "remote/WebPanelServer.h"
#include "remote/WebPanelSettings.h"
#include "remote/WebPanelWindow.h"
#include "remote/RemoteBus.h"
#include "settings/IniRecords.h"
#include "settings/SoundSlot.h"
#include "sound/mdlSndAPI.h"
#include "speech/TapeFile.h"
#include "speech/mdlM_Tape.h"
#include "ticket/mdlSeiriken.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QEvent>
#include <QTimer>

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

KirevoApp::KirevoApp()
    : KirevoApp(std::make_unique<mdlSndAPI>())
{ }

KirevoApp::KirevoApp(std::unique_ptr<mdlSndAPI> sound)
    : m_dataIo(std::make_unique<DataIo>())
    , m_sound(sound ? std::move(sound) : std::make_unique<mdlSndAPI>())
    , m_tape(std::make_unique<mdlM_Tape>(*m_sound))
    , m_ini(std::make_unique<mdlIniIo>())
    , m_seiriken(std::make_unique<mdlSeiriken>())
    , m_board(std::make_unique<Form1>())
    , m_exit([this] {
        // At once: no handler that is waiting in a yield may run on.
        std::_Exit(m_exitStatus);
    })
{
    // The announcement player reads its sounds from the options at the
    // moment it plays, as every other caller of the sound player does.
    m_tape->setSoundOptions([this] {
        const IniRecords::SoundInfo &o = optionValues().sound;
        mdlM_Tape::SoundOptions sounds;
        sounds.alwaysSameSound = o.Option2[2] != 0;
        sounds.alwaysSound = o.txtSelectSound[soundIndex(SoundSlot::BeforeAnnouncement)];
        for (std::size_t k = 0; k < sounds.flagSounds.size(); ++k)
            sounds.flagSounds[k] = o.txtSelectSound[soundIndex(AnnouncementFlagSounds[k])];
        sounds.sync = o.Option7[0];
        return sounds;
    });
    connect(m_board.get(), &Form1::routeListRequested, this, &KirevoApp::openRouteList);
    // The board's menus, and the large view's that share its entries, go the
    // panel's one way in.
    connect(m_board.get(), &Form1::recordToggleRequested, this,
        [this] { panel().actions().setRecording(!isRecording()); });
    connect(m_board.get(), &Form1::stillImageRequested, this,
        [this] { panel().actions().saveStill(); });
    connect(m_board.get(), &Form1::webPanelRequested, this, &KirevoApp::openWebPanel);
    connect(m_board.get(), &Form1::fareEditorRequested, this, [this] { openFareEditor(); });
    connect(m_board.get(), &Form1::videoExportRequested, this, &KirevoApp::openVideoExport);
    // The live recording's choices are the user's own, kept for the next start.
    connect(m_board.get(), &Form1::recordScaleRequested, this, [](int scale) {
        RecordingChoice choice = RecordingChoice::load();
        choice.scale = scale;
        choice.save();
    });
    connect(m_board.get(), &Form1::recordFpsRequested, this, [](int fps) {
        RecordingChoice choice = RecordingChoice::load();
        choice.fps = fps;
        choice.save();
    });
    {
        const RecordingChoice choice = RecordingChoice::load();
        m_board->showRecordingChoice(choice.scale, choice.fps);
    }
    connect(m_board.get(), &Form1::fareTablePrintRequested, this, &KirevoApp::printFareTable);
    connect(m_board.get(), &Form1::announcementEditRequested, this,
        [this] { openAnnouncementEditor(); });
    connect(m_board.get(), &Form1::helpRequested, this, [this] { openHelpFor(m_board.get()); });
    connect(m_board.get(), &Form1::keyTableRequested, this, &KirevoApp::openKeyTable);
    connect(m_board.get(), &Form1::aboutRequested, this, &KirevoApp::openAbout);
    // F1 wherever the keyboard is, in every window, those made later included.
    m_helpKey = std::make_unique<HelpKey>([this](QWidget *window) { openHelpFor(window); });
}

WebPanelServer &KirevoApp::webPanel()
{
    if (!m_web)
        m_web = std::make_unique<WebPanelServer>(panel().actions(), *m_board);
    return *m_web;
}

void KirevoApp::openWebPanel()
{
    if (!m_webWindow)
        m_webWindow = std::make_unique<WebPanelWindow>(webPanel(), m_board.get());
    m_webWindow->show();
    m_webWindow->raise();
    m_webWindow->activateWindow();
}

LiveRecorder &KirevoApp::recorder()
{
    if (!m_recorder) {
        m_recorder = std::make_unique<LiveRecorder>(
            *m_board, *m_sound, [this] { return m_dataIo->RouteNoText; });
        connect(m_recorder.get(), &LiveRecorder::recordingChanged, m_board.get(),
            &Form1::setRecordingShown);
        connect(m_recorder.get(), &LiveRecorder::recordingChanged, this, [this] {
            if (m_panel)
                m_panel->noteStateChange();
        });
    }
    return *m_recorder;
}

bool KirevoApp::isRecording() const
{
    return m_recorder && m_recorder->isRecording();
}

QString KirevoApp::toggleRecording()
{
    LiveRecorder &live = recorder();
    if (!live.isRecording()) {
        // Started from the large view, the recording takes its factor.
        const BoardView *view = m_board->boardView();
        const bool fromView = view && view->isVisible() && view->isActiveWindow();
        const RecordingChoice choice = RecordingChoice::load();
        live.setFrameChoice(choice.scaleFor(fromView ? view->factor() : 0), choice.fps);
    }
    QString reason;
    const bool ok = live.isRecording() ? live.stop(&reason) : live.start(&reason);
    if (ok)
        return {};
    const auto tell = [this, reason] {
        MessageBox::show(m_board.get(), QStringLiteral("録画できません"), QString(), MessageBox::Ok,
            MessageBox::Warning, MessageBox::NoButton, reason);
    };
    // The key works during the route setting; its box waits for the route
    // setting to end rather than open inside it.
    if (m_panel)
        m_panel->whenFree(tell);
    else
        tell();
    // A failure with no reason of its own still tells the caller it failed.
    return reason.isEmpty() ? QStringLiteral("録画できません") : reason;
}

void KirevoApp::openVideoExport()
{
    if (!m_videoExport) {
        const DataIo &data = *m_dataIo;
        const IniRecords::Settings &options = optionValues();
        VideoExportDialog::Setup setup;
        setup.toolPath = m_videoTool.isEmpty() ? VideoExportDialog::toolBeside() : m_videoTool;
        setup.fareFolder = options.folder.Text2[0];
        setup.tapeFolder = options.folder.Text2[1];
        if (data.StopCount > 0) {
            setup.route = RouteSetting::routeNumberString(data.RouteNoText);
            setup.startStop = data.CurStopIndex + 1;
            const QString name = RouteName::read(
                RouteFiles::findFareFile(setup.fareFolder, setup.route));
            setup.caption = name.isEmpty() ? QStringLiteral("系統 %1").arg(setup.route)
                                           : QStringLiteral("系統 %1　%2").arg(setup.route, name);
        }
        const QStringList files = QDir(setup.fareFolder)
                                      .entryList({QStringLiteral("*.hy3")}, QDir::Files, QDir::Name);
        for (const QString &file : files) {
            const QString number = QFileInfo(file).completeBaseName();
            if (RouteFiles::numberProblem(number).isEmpty())
                setup.routes.append(number);
        }
        setup.model = QString::number(m_board->model().boxCount());
        const BoardView *view = m_board->boardView();
        setup.scale = view ? view->factor() : 2;
        setup.outputFolder = recorder().folder();
        m_videoExport = std::make_unique<VideoExportDialog>(setup, m_board.get());
        m_videoExport->setWindowFlag(Qt::Window);
    }
    m_videoExport->show();
    m_videoExport->raise();
    m_videoExport->activateWindow();
}

QString KirevoApp::saveStillImage()
{
    return StillImageDialog::saveBoard(*m_board, m_board.get());
}

void KirevoApp::printFareTable()
{
    const DataIo &data = *m_dataIo;
    if (data.StopCount < 1) {
        MessageBox::show(m_board.get(), QStringLiteral("系統が設定されていません"), QString(),
            MessageBox::Ok, MessageBox::Information);
        return;
    }
    FareTableSource source = FareTableSource::fromTable(data, data.StopCount);
    source.routeNo = RouteSetting::routeNumberString(data.RouteNoText);
    source.routeName = RouteName::read(
        RouteFiles::findFareFile(optionValues().folder.Text2[0], source.routeNo));
    source.date = SystemClock::today();
    FareTablePrintDialog::open(std::move(source), m_board.get());
}

void KirevoApp::printFareFile(const QString &path, const QString &route, const QString &name)
{
    const FareFile::FileResult file = FareFile::readFile(path);
    QWidget *owner = m_routeList ? static_cast<QWidget *>(m_routeList.get()) : m_board.get();
    if (!file.ok() || file.data.records.empty()) {
        MessageBox::show(owner, QStringLiteral("運賃データを読めません：%1").arg(path), QString(),
            MessageBox::Ok, MessageBox::Warning, MessageBox::NoButton, file.error);
        return;
    }
    FareTableSource source;
    source.routeNo = route;
    source.routeName = name;
    source.date = SystemClock::today();
    source.stops = file.data.records;
    // The table holds no more stops than a route setting would load.
    if (source.stops.size() > size_t(DataIo::RowCount))
        source.stops.resize(size_t(DataIo::RowCount));
    FareTablePrintDialog::open(std::move(source), owner);
}

void KirevoApp::openOptions()
{
    options().exec();
}

QWidget *KirevoApp::panelWindow()
{
    return &panel();
}

bool KirevoApp::takeTicketPlugin(const QString &pluginPath, bool fresh)
{
    return panel().takeTicketPlugin(pluginPath, fresh);
}

void KirevoApp::showBacklightPicture()
{
    panel().showBacklightPicture();
}

std::array<quint32, 17> &KirevoApp::customColours()
{
    return m_ini->CustColors;
}

KirevoApp::~KirevoApp()
{
    // Other programs reach the panel through the bus: they lose it first.
    m_remoteBus.reset();
    // The player drives the panel; it leaves the bus before the panel goes.
    m_mpris.reset();
    // The web panel uses the panel's actions and the board.
    m_webWindow.reset();
    m_web.reset();
    // The panel and the dialogs refer to the board; they go first.
    m_videoExport.reset();
    m_gtfsImport.reset();
    m_routeList.reset();
    m_panel.reset();
    m_options.reset();
    m_board.reset();
}

Form1 &KirevoApp::board()
{
    return *m_board;
}
DataIo &KirevoApp::dataIo()
{
    return *m_dataIo;
}
mdlSndAPI &KirevoApp::sound()
{
    return *m_sound;
}
mdlM_Tape &KirevoApp::tape()
{
    return *m_tape;
}
mdlIniIo &KirevoApp::ini()
{
    return *m_ini;
}
mdlSeiriken &KirevoApp::seiriken()
{
    return *m_seiriken;
}

RouteListWindow &KirevoApp::routeList()
{
    if (!m_routeList) {
        m_routeList = std::make_unique<RouteListWindow>([this] {
            const IniRecords::FolderInfo &folder = optionValues().folder;
            return RouteListing::Folders {folder.Text2[0], folder.Text2[1]};
        });
        connect(
            m_routeList.get(), &RouteListWindow::importRequested, this, &KirevoApp::openGtfsImport);
        connect(m_routeList.get(), &RouteListWindow::printRequested, this,
            &KirevoApp::printFareFile);
        connect(m_routeList.get(), &RouteListWindow::announcementEditRequested, this,
            [this](const QString &route) { openAnnouncementEditor(route); });
        connect(m_routeList.get(), &RouteListWindow::fareEditRequested, this,
            [this](const QString &route) { openFareEditor(route); });
        connect(m_routeList.get(), &RouteListWindow::routeChosen, this,
            [this](const QString &route, qint16 section) {
                panel().actions().setRoute(route, section);
            });
    }
    return *m_routeList;
}

void KirevoApp::openAnnouncementEditor(const QString &route)
{
    const QString number = route.isEmpty() ? m_dataIo->RouteNoText : route;
    if (number.isEmpty()) {
        MessageBox::show(m_board.get(),
            QStringLiteral("系統が設定されていません。路線一覧で系統を選んで「放送を編集…」を押してください。"),
            QStringLiteral("放送を編集"), MessageBox::Ok, MessageBox::Information);
        openRouteList();
        return;
    }
    const QString folderText = optionValues().folder.Text2[1];
    const QString folder = folderText.isEmpty() ? QDir::currentPath() : folderText;
    QString path = TapeFile::findFile(folder, number);
    if (path.isEmpty())
        path = QDir(folder).filePath(TapeFile::fileName(number));
    if (m_announcementEditor && m_announcementEditor->isVisible()) {
        if (m_announcementEditor->path() == path) {
            m_announcementEditor->raise();
            m_announcementEditor->activateWindow();
            return;
        }
        // The open file's changes are asked about before another is shown.
        if (!m_announcementEditor->close())
            return;
    }
    auto editor = std::make_unique<AnnouncementEditor>(
        [this] { return m_tape ? m_tape->engine() : nullptr; });
    if (!editor->openFile(path))
        return;
    m_announcementEditor = std::move(editor);
    m_announcementEditor->show();
    m_announcementEditor->raise();
    m_announcementEditor->activateWindow();
}

void KirevoApp::openHelpFor(QWidget *window)
{
    if (!m_help)
        m_help = std::make_unique<HelpWindow>();
    QStringList classes;
    for (const QMetaObject *meta = window ? window->metaObject() : nullptr; meta;
         meta = meta->superClass())
        classes.append(QString::fromLatin1(meta->className()));
    m_help->showPlace(
        HelpTopics::placeFor(classes, window ? window->objectName() : QString()));
}

void KirevoApp::openKeyTable()
{
    if (!m_help)
        m_help = std::make_unique<HelpWindow>();
    m_help->showPlace(HelpTopics::keyTable());
}

void KirevoApp::openAbout()
{
    if (!m_help)
        m_help = std::make_unique<HelpWindow>();
    m_help->showAbout();
}

void KirevoApp::openRouteList()
{
    routeList().open();
}

void KirevoApp::openFareEditor(const QString &route, bool toMissing)
{
    const QString text = route.isEmpty() ? m_dataIo->RouteNoText : route;
    if (text.isEmpty() || (route.isEmpty() && m_dataIo->StopCount <= 0)) {
        MessageBox::show(m_board.get(),
            QStringLiteral("系統が設定されていません。路線一覧で系統を選んでから開いてください。"),
            QStringLiteral("運賃を編集"));
        return;
    }
    const QString number = RouteSetting::routeNumberString(text);
    const QString fareFolder = optionValues().folder.Text2[0];
    const QString path = RouteFiles::findFareFile(fareFolder, number);
    if (path.isEmpty()) {
        MessageBox::show(m_board.get(), RouteSetting::missingFileMessage(),
            QStringLiteral("運賃を編集"), MessageBox::Ok, MessageBox::NoIcon, MessageBox::NoButton,
            RouteSetting::missingFileDetail(fareFolder, number));
        return;
    }
    if (!m_fareEditor) {
        FareEditor::Context context;
        // The widest fare the board's boxes can show.
        context.fareDigits = [this] {
            Form1 &shown = board();
            int digits = 0;
            for (int i = 1; i <= shown.boxCount(); ++i) {
                const int keta = shown.Degit(i)->Keta();
                digits = digits == 0 ? keta : std::min(digits, keta);
            }
            return digits > 0 ? digits : 3;
        };
        context.saved = [this](const QString &saved, const std::vector<FareRecord> &records) {
            panel().takeSavedFareTable(saved, records);
            if (m_routeList)
                m_routeList->reload();
        };
        m_fareEditor = std::make_unique<FareEditor>(std::move(context));
    }
    m_fareEditor->open(number, path, toMissing);
}

frmOption &KirevoApp::options()
{
    if (!m_options) {
        auto dialog = std::make_unique<frmOption>(*this);
        dialog->fill(storedOptions().records());
        m_options = std::move(dialog);
    }
    return *m_options;
}

OptionValues &KirevoApp::storedOptions()
{
    // Made at first use, so that the ticket date is the day the program
    // started, as a dialog built then would show.
    if (!m_optionValues)
        m_optionValues = std::make_unique<OptionValues>(SystemClock::today());
    return *m_optionValues;
}

const IniRecords::Settings &KirevoApp::optionValues()
{
    IniRecords::Settings &values = storedOptions().records();
    if (m_options)
        m_options->GetOptionInfo(values);
    return values;
}

void KirevoApp::GetOptionInfo(IniRecords::Settings &records)
{
    const IniRecords::Settings &values = optionValues();
    records.folder = values.folder;
    records.panel = values.panel;
    records.degit = values.degit;
    records.chimei = values.chimei;
    records.sound = values.sound;
    records.seiriken = values.seiriken;
}

int KirevoApp::SetOptionInfo(const IniRecords::Settings &records)
{
    if (m_options)
        return m_options->SetOptionInfo(records);
    OptionValues &values = storedOptions();
    if (const int code = values.write(records, [this] { panel().showBacklightPicture(); }))
        return code;
    // The plug-in goes into the panel now; the dialog shows its details when built.
    panel().takeTicketPlugin(values.records().seiriken.txtSeiriPlgDir, false);
    return 0;
}

void KirevoApp::SetProp()
{
    const IniRecords::Settings &o = optionValues();
    Form1 &board = *m_board;
    // 1. Ticket-number labels shown or hidden, on every box of the model.
    for (int i = 1; i <= board.boxCount(); ++i)
        board.lblSeiriNum(i)->setVisible(o.panel.Check1 != 0);
    // 2. Their texts, written also while they are hidden.
    board.SeirikenNumSet(o.panel.Combo2, o.panel.Check2);

    // 3, 4. Digit colours of the fare boxes and the clock boxes.
    const std::array<quint32, 3> colours = o.degit.Command8;
    auto paint = [&colours](M_Degit *box) { box->setColours(colours[0], colours[1], colours[2]); };
    for (int i = 1; i <= board.boxCount(); ++i)
        paint(board.Degit(i));
    paint(board.TimeDegit(0));
    paint(board.TimeDegit(1));

    // 5 to 7. The stop-name display.
    ChimeiCtl_B *chimei = board.ChimeiCtl();
    chimei->setBackColor(o.chimei.Command9[0]);
    chimei->setForeColor(o.chimei.Command9[1]);
    chimei->setFontMode(o.chimei.Combo3);
    chimei->setFontBold(o.chimei.Check4 == 1);

    // 8. The backlight, ON2 when no state button is set.
    panel().showBacklightPicture();

    // The route list follows folders changed in the options.
    if (m_routeList)
        m_routeList->refreshFolders();
}

frmCtl &KirevoApp::panel()
{
    if (!m_panel) {
        m_panel = std::make_unique<frmCtl>(*this);
        m_board->setControlPanel(m_panel.get());
        // With one screen the driver drives from the full-screen view.
        connect(m_board.get(), &Form1::boardViewCreated, m_panel.get(), &frmCtl::shareKeysWith);
    }
    return *m_panel;
}

void KirevoApp::InitDegits()
{
    for (int i = 1; i <= m_board->boxCount(); ++i) {
        M_Degit *box = m_board->Degit(i);
        box->setDegitStyle(1);
        box->ResetDegit(false);
    }
}

void KirevoApp::InitDefaults()
{
    constexpr std::array<quint32, 3> labelColours = {0x00FFFFFF, 0x00C0FFC0, 0x0080C0FF};
    if (m_options) {
        m_options->Check1->setValue(1);
        for (std::size_t i = 0; i < 3; ++i)
            m_options->Command5[i]->setBackColor(labelColours[i]);
    } else {
        IniRecords::PanelInfo &panel = storedOptions().records().panel;
        panel.Check1 = 1;
        panel.Command5 = labelColours;
    }
    m_board->setPicture(m_board->imgRes(0));
    m_board->setImgRes(1, m_board->imgRes(0));
    m_board->setImgRes(2, m_board->imgRes(0));
    SetProp();
}

namespace {

// The panel's frame is known only once the window manager has framed it, so
// the bottom-right placement is made again then, unless the panel was moved
// in the meantime.
class CornerKeeper : public QObject
{
public:
    explicit CornerKeeper(QWidget *panel)
        : QObject(panel)
        , m_panel(panel)
    {
        place();
        panel->installEventFilter(this);
        // Framing happens at once or not at all; stop watching after a while.
        QTimer::singleShot(3000, this, &QObject::deleteLater);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if ((event->type() == QEvent::Move || event->type() == QEvent::Resize)
            && m_panel->pos() == m_placed && m_panel->frameGeometry().size() != m_outer)
            place();
        return false;
    }

private:
    void place()
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // Nothing clamps this: on a screen smaller than the panel it goes negative.
        const QRect area = screen->geometry();
        m_outer = m_panel->frameGeometry().size();
        WindowFrame::moveOuter(m_panel,
            QPoint(area.right() + 1 - m_outer.width(), area.bottom() + 1 - m_outer.height()));
        m_placed = m_panel->pos();
    }

    QWidget *m_panel;
    QSize m_outer;
    QPoint m_placed;
};

// Runs a step once, after the window's first picture: work that the first
// picture does not need waits until the user already sees the windows.
class AfterFirstPaint : public QObject
{
public:
    AfterFirstPaint(QWidget *window, std::function<void()> step)
        : QObject(window)
        , m_step(std::move(step))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_step) {
            // After the paint has ended, from the event loop.
            QTimer::singleShot(0, parent(), std::exchange(m_step, nullptr));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_step;
};

} // namespace

void KirevoApp::start()
{
    InitDegits();
    InitDefaults();

    frmCtl &ctl = panel();
    ctl.show();
    ctl.raise();

    m_board->move(0, 0);
    m_board->show();
    new CornerKeeper(&ctl);
    m_board->applyRoundedOutline();
    m_board->update();
    // The sound system starts on its own thread, for the kinds of sound the
    // options name, so that the first sound finds it ready and no window
    // waits for it; a program without sounds never starts it.
    new AfterFirstPaint(&ctl, [this] {
        QStringList sounds;
        const auto &fields = optionValues().sound.txtSelectSound;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (SoundSlot(i) != SoundSlot::NoBox)
                sounds.append(fields[i]);
        }
        m_sound->prepare(sounds);
    });
    // What a killed recording left is kept and shown, off the GUI thread.
    new AfterFirstPaint(&ctl, [this] { recorder().recoverLeftovers(); });
    m_ini->LoadIni(*this);
    // The web panel runs only when its user turned it on and left it so.
    if (const WebPanelSettings web = WebPanelSettings::load(); web.enabled) {
        const QString error = webPanel().start(web);
        if (!error.isEmpty())
            qWarning("Web パネル: %s", qUtf8Printable(error));
    }
    // The column runs at what the sliders show, whether the settings file
    // moved them or not: their values go to it once, last.
    for (int i = 0; i < 2; ++i)
        ctl.HScroll1_Change(i);
    // Other programs reach the panel once it stands as the settings left it.
    m_remoteBus = RemoteBus::startOnSessionBus(ctl.actions());
}

bool KirevoApp::confirmShutdown()
{
    const MessageBox::Button answer = MessageBox::show(m_panel.get(),
        QStringLiteral("Kirevoを終了しますか？"), QStringLiteral("Kirevoの終了確認"),
        MessageBox::Yes | MessageBox::No, MessageBox::Question, MessageBox::Yes);
    if (answer != MessageBox::Yes)
        return false;
    shutdown();
    return true;
}

void KirevoApp::shutdown()
{
    shutdownSteps(true);
}

void KirevoApp::shutdownSteps(bool attended)
{
    // The recording's file is finished first, so that it plays.
    if (m_recorder && m_recorder->isRecording())
        m_recorder->stop(nullptr);
    m_board->ChimeiCtl()->SetChimei(QString());
    m_board->DeleteRgn();
    m_sound->CloseAllSnd();
    m_tape->ReleaseTape();
    const bool saved
        = m_ini->SaveIni(*this, attended ? mdlIniIo::Report::Box : mdlIniIo::Report::StandardError);
    m_exitStatus = saved || attended ? 0 : 1;
    m_exit();
}

void KirevoApp::shutDownOn(const TerminationSignals &requests)
{
    connect(&requests, &TerminationSignals::received, this, [this] { shutdownSteps(false); });
}

bool KirevoApp::endSession(bool mayAsk)
{
    if (mayAsk)
        return confirmShutdown();
    shutdown();
    return true;
}

void KirevoApp::openGtfsImport()
{
    if (!m_gtfsImport) {
        GtfsImportDialog::Context context;
        context.fareFolder = [this] { return optionValues().folder.Text2[0]; };
        context.tapeFolder = [this] { return optionValues().folder.Text2[1]; };
        // The board model in force decides how many stops a route may show.
        context.boxCount = [this] { return board().boxCount(); };
        m_gtfsImport = std::make_unique<GtfsImportDialog>(std::move(context));
        connect(m_gtfsImport.get(), &GtfsImportDialog::fareEditRequested, this,
            [this](const QString &route) { openFareEditor(route, true); });
    }
    GtfsImportDialog &dialog = *m_gtfsImport;
    if (!dialog.isVisible()) {
        QWidget *modal = QApplication::activeModalWidget();
        dialog.setWindowModality(modal && modal != &dialog ? Qt::ApplicationModal : Qt::NonModal);
        dialog.show();
    }
    dialog.raise();
    dialog.activateWindow();
}

void KirevoApp::startMediaKeys(const QDBusConnection &bus)
{
    if (m_mpris)
        return;
    QString why;
    m_mpris = MprisPlayer::start(panel().actions(), bus, &why);
    if (!why.isEmpty())
        std::fprintf(stderr, "%s\n", why.toLocal8Bit().constData());
}

void KirevoApp::setExitHandler(std::function<void()> handler)
{
    m_exit = std::move(handler);
}
