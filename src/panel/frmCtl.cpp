#include "panel/frmCtl.h"

#include "board/ChimeiCtl_B.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "board/PanelPicture.h"
#include "dialogs/MessageBox.h"
#include "dialogs/VersionBox.h"
#include "faredata/DataIo.h"
#include "faredata/RouteFiles.h"
#include "panel/BoardModelControl.h"
#include "panel/BoardRefresh.h"
#include "panel/PanelControl.h"
#include "panel/PanelHost.h"
#include "panel/PicturePane.h"
#include "panel/RouteSetting.h"
#include "panel/Stepping.h"
#include "platform/AppInfo.h"
#include "platform/ColorRef.h"
#include "platform/Fonts.h"
#include "platform/RunTimeError.h"
#include "platform/SystemClock.h"
#include "platform/YieldGate.h"
#include "settings/IniRecords.h"
#include "settings/SoundSlot.h"
#include "sound/mdlSndAPI.h"
#include "speech/SpeechEngine.h"
#include "speech/SpeechSettingsDialog.h"
#include "speech/mdlM_Tape.h"
#include "ticket/PluginBinding.h"
#include "ticket/mdlSeiriken.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <utility>

namespace {

// A route setting that cannot go on; its text is what the box shows.
struct RouteError : std::runtime_error
{
    explicit RouteError(const QString &text)
        : std::runtime_error(text.toStdString())
    { }
};

QString selectedDigit(const QListWidget *list)
{
    // Lists not yet built were never shown, so nothing on them is picked.
    const QListWidgetItem *item = list ? list->currentItem() : nullptr;
    return item && item->isSelected() ? item->text() : QString();
}

// The row of the stop in force after an edit of its route's table. Stops
// inserted or removed before the bus move its row, not the bus: it stays at
// the stop of its name, looked for no further than the stops added or taken
// away (so that a loop's other stop of the same name is not taken). A stop
// renamed or removed under it leaves it at its row, or at the new last stop.
int stopAfterEdit(
    const std::vector<FareRecord> &records, int before, const QString &standing, int shift)
{
    const int count = int(records.size());
    for (int distance = 0; distance <= std::max(shift, 1); ++distance) {
        for (const int row : {before - distance, before + distance}) {
            if (row >= 0 && row < count && records[size_t(row)].name == standing)
                return row;
        }
    }
    return std::clamp(before, 0, count - 1);
}

} // namespace

frmCtl::frmCtl(PanelHost &host)
    : QWidget(nullptr)
    , m_app(host)
    , m_gate(std::make_unique<YieldGate>(
          [this](const QObject *receiver) { return receivesPanelInput(receiver); }))
{
    setObjectName(QStringLiteral("frmCtl"));
    setWindowTitle(QStringLiteral("集中操作盤"));
    // A fixed dialog frame with only a close box, kept out of the task bar.
    setWindowFlags(
        Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(InitialWidth, PanelHeight);
    // The Japanese face of the board and the options dialog, whatever the
    // desktop's font: the panel's captions then need no second Japanese
    // face as a fallback, which would be one more font file in memory.
    QFont face(Fonts::installedFace(Fonts::pGothic()));
    face.setPixelSize(12);
    setFont(face);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    buildControls();
    installShortcuts();
    load();
    m_models = std::make_unique<BoardModelControl>(host, *this);
    m_actions = new PanelControl(host, *this);
}

frmCtl::~frmCtl()
{
    m_models.reset();
    // Nothing is replayed into a panel that is going away.
    m_gate.reset();
}

void frmCtl::whenFree(std::function<void()> handler)
{
    if (!m_gate)
        return;
    m_gate->run([this, handler = std::move(handler)] {
        handler();
        // What a handler changed is told once, after the last of the
        // handlers that wait behind it, however many controls they wrote.
        if (m_gate && m_gate->waitingCount() == 0 && m_actions)
            m_actions->report();
    });
}

PanelActions &frmCtl::actions()
{
    return *m_actions;
}

void frmCtl::noteStateChange()
{
    // A handler that is running tells of it when it returns.
    if (m_actions && m_gate && !m_gate->isBusy())
        m_actions->report();
}

void frmCtl::showMessage(const QString &text, const QString &detail, bool error)
{
    m_message = {text, detail};
    if (error)
        MessageBox::show(this, text, QStringLiteral("エラー"), MessageBox::Ok, MessageBox::Critical,
            MessageBox::NoButton, detail);
    else
        MessageBox::show(this, text, QString(), MessageBox::Ok, MessageBox::NoIcon,
            MessageBox::NoButton, detail);
}

bool frmCtl::receivesPanelInput(const QObject *receiver) const
{
    // The recording's key is let through: starting or stopping it runs no
    // handler of the panel.
    if (receiver && receiver->objectName() == QLatin1String("recordShortcut"))
        return false;
    // A shortcut is an object of the window it serves.
    while (receiver && !receiver->isWidgetType())
        receiver = receiver->parent();
    if (!receiver)
        return false;
    const QWidget *window = static_cast<const QWidget *>(receiver)->window();
    // A message box or dialog is a window of its own and takes its input.
    return window == this || window == &m_app.board();
}

void frmCtl::closeEvent(QCloseEvent *event)
{
    // Asked during the lamp test, the question comes once the route is set.
    if (m_inLampTest) {
        m_closeAfterLampTest = true;
        event->ignore();
        return;
    }
    if (!m_app.confirmShutdown())
        event->ignore();
    else
        event->accept();
}

bool frmCtl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        for (int k = 0; k < 2; ++k) {
            if (watched != Frame1[k] || !Frame1[k]->isEnabled())
                continue;
            // The lists take their own double-clicks, so on the list panel
            // whatever reaches the panel swaps it: a heading, a gap, the
            // background. On the keypad only the background does, so that a
            // double-click on the display stays the display's.
            if (k == 0 || !Frame1[k]->childAt(at)) {
                Frame1_DblClick(k);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmCtl::CommandButton1_Click(int index)
{
    m_app.sound().PlaySnd(m_app.optionValues().sound.txtSelectSound[soundIndex(SoundSlot::Reset)],
        QStringLiteral("S1"), 0, 0);
    if (index == 10) {
        KeyEntryMode = -1;
        Label2[0]->clear();
    } else if (index == 11) {
        KeyEntryMode = 0;
        Label2[2]->clear();
    } else if (index >= 0 && index <= 9) {
        QLabel *target = KeyEntryMode == -1 ? Label2[0] : Label2[2];
        const int room = KeyEntryMode == -1 ? 5 : 3;
        if (target->text().size() < room)
            target->setText(target->text() + QString::number(index));
    }
    for (QLabel *label : Label2)
        label->setAccessibleDescription(label->text());
}

void frmCtl::List2_Click(int)
{
    m_app.sound().PlaySnd(m_app.optionValues().sound.txtSelectSound[soundIndex(SoundSlot::Reset)],
        QStringLiteral("S1"), 0, 0);
}

void frmCtl::List3_Click(int)
{
    m_app.sound().PlaySnd(
        m_app.optionValues().sound.txtSelectSound[soundIndex(SoundSlot::RouteSetting)],
        QStringLiteral("S1"), 0, 0);
}

void frmCtl::Frame1_DblClick(int index)
{
    if (index < 0 || index > 1)
        return;
    EntryPanel = qint16(index);
    if (index == 1)
        buildDigitLists();
    Frame1[index]->lower();
    Frame1[1 - index]->show();
    Frame1[index]->hide();
}

void frmCtl::Command1_Click(int index)
{
    routeSetting(index);
}

bool frmCtl::routeSetting(int index)
{
    const IniRecords::Settings &options = m_app.optionValues();
    DataIo &data = m_app.dataIo();

    const QString fareFolder = options.folder.Text2[0];
    const QString tapeFolder = RouteFiles::withSeparator(options.folder.Text2[1]);
    m_app.sound().PlaySnd(options.sound.txtSelectSound[soundIndex(SoundSlot::RouteSetting)],
        QStringLiteral("S1"), 0, 0);

    QString sectionText;
    data.RouteNoText.clear();
    if (index != 0) {
        data.RouteNoText = Label2[0]->text();
        sectionText = Label2[2]->text();
    } else {
        for (QListWidget *list : List2)
            data.RouteNoText += selectedDigit(list);
        for (QListWidget *list : List3)
            sectionText += selectedDigit(list);
    }
    data.StartSection = RouteSetting::startSectionFrom(sectionText);
    const QString routeNumber = RouteSetting::routeNumberString(data.RouteNoText);

    auto refuse = [this](const QString &message, const QString &detail = {}) {
        showMessage(message, detail);
        return false;
    };

    try {
        m_app.tape().LoadTapeList(tapeFolder, routeNumber);

        // Only a regular file is found: a FIFO or a folder of that name would
        // block the open or read nothing.
        const QString path = RouteFiles::findFareFile(fareFolder, routeNumber);
        if (path.isEmpty()) {
            const QString folder
                = QFileInfo(RouteFiles::fareFilePath(fareFolder, routeNumber)).absolutePath();
            if (!QFileInfo(folder).isDir())
                throw RouteError(QStringLiteral("フォルダーが見つかりません：%1")
                                     .arg(QDir::toNativeSeparators(folder)));
            return refuse(RouteSetting::missingFileMessage(),
                RouteSetting::missingFileDetail(fareFolder, routeNumber));
        }
        const FareFile::FileResult file = FareFile::readFile(path);
        if (!file.ok())
            throw RouteError(QStringLiteral("%1：%2").arg(path, file.error));
        // A file too short to hold its count reads as a count of 0.
        const FareFile::ReadResult &read = file.data;
        const RouteSetting::Refusal refusal
            = RouteSetting::checkCount(read.count, data.StartSection);
        if (refusal != RouteSetting::Refusal::None)
            return refuse(RouteSetting::refusalMessage(refusal),
                RouteSetting::refusedFileDetail(path, read.count));
        // A file cut short would run a shorter route than its count says
        // without the driver knowing; it is refused before the table changes.
        if (read.truncated)
            return refuse(RouteSetting::truncatedMessage(
                QDir::toNativeSeparators(path), read.count, qsizetype(read.records.size())));

        data.StopCount = read.count;
        data.CurStopIndex = qint16(data.StartSection - 1);
        data.loadRecords(read.records);
        // The route's IC and child fares beside it; a file of them that
        // cannot be used is left out, said on standard error.
        FareKinds::LoadResult kinds = FareKinds::load(path, read.records);
        data.kinds = std::move(kinds.tables);
        FareKinds::warn(kinds.warnings);
        // No page of the earlier route turns over the lamp test.
        m_models->routeLoading();

        Form1 &board = m_app.board();
        board.ChimeiCtl()->SetChimei(QStringLiteral("系統選別中"));
        for (int i = 1; i <= board.boxCount(); ++i)
            board.Degit(i)->ResetDegit(true);
        QCoreApplication::processEvents();
        // The lamp test is shown for three seconds with the event loop
        // running, so that it is painted and recorded and the recording key
        // works; every other input of the panel and the board is held by
        // the gate until the route setting returns, and a close request
        // waits for its end.
        {
            m_inLampTest = true;
            const auto done = qScopeGuard([this] { m_inLampTest = false; });
            SystemClock::SleepRunningEvents(3000);
        }
        if (std::exchange(m_closeAfterLampTest, false))
            QTimer::singleShot(0, this, [this] { close(); });
        for (int i = 1; i <= board.boxCount(); ++i)
            board.Degit(i)->setValue(QVariant::fromValue<qint16>(0));

        Command2[0]->setEnabled(true);
        Command2[1]->setEnabled(true);
        Check1->setEnabled(true);

        if (options.seiriken.Option4[0] != 0 || options.seiriken.Option4[1] != 0)
            TicketDate = BoardRefresh::dateText(SystemClock::today());
        else
            TicketDate = options.seiriken.Label10;

        m_models->routeSet(routeNumber);
        DispData(qint16(data.CurStopIndex + 1));
    } catch (const std::exception &error) {
        return refuse(QString::fromUtf8(error.what()));
    }
    return true;
}

void frmCtl::setRouteFromList(const QString &route, qint16 section)
{
    // The keypad is locked while the display is cleared or a dialog of the
    // panel is open; a route from the list waits for it as a key does.
    if (!Command1[1]->isEnabled()) {
        showMessage(Check1->isChecked() ? QStringLiteral("表示消去中は系統を設定できません...")
                                        : QStringLiteral("いまは系統を設定できません..."));
        return;
    }
    // The displays are filled without the key sounds: the driver pressed no
    // key, and the route-setting sound follows at once.
    Label2[0]->setText(route.left(5));
    Label2[2]->setText(QString::number(section).left(3));
    for (QLabel *label : Label2)
        label->setAccessibleDescription(label->text());
    Command1_Click(1);
}

void frmCtl::takeSavedFareTable(const QString &route, const std::vector<FareRecord> &records)
{
    whenFree([this, route, records] {
        DataIo &data = m_app.dataIo();
        if (data.StopCount <= 0 || RouteSetting::routeNumberString(data.RouteNoText) != route
            || records.empty() || records.size() > size_t(DataIo::RowCount))
            return;
        const int before = data.CurStopIndex;
        const int count = data.StopCount;
        const QString standing = data.row(before + 1).StopName;
        data.loadRecords(records);
        // The kinds saved with it come back from their files beside it.
        const QString path
            = RouteFiles::findFareFile(m_app.optionValues().folder.Text2[0], route);
        if (!path.isEmpty()) {
            FareKinds::LoadResult kinds = FareKinds::load(path, records);
            data.kinds = std::move(kinds.tables);
            FareKinds::warn(kinds.warnings);
        }
        data.StopCount = qint16(records.size());
        data.CurStopIndex = qint16(
            stopAfterEdit(records, before, standing, std::abs(count - int(records.size()))));
        // A kind added or taken away changes what the boxes can show beside cash.
        m_models->showFareDisplay();
        // A cleared display stays clear; the next step shows the new fares.
        if (!Check1->isChecked())
            refreshCurrentStop();
    });
}

void frmCtl::DispData(qint16 n)
{
    DataIo &data = m_app.dataIo();
    Form1 &board = m_app.board();
    const FareRow &row = data.row(n);
    ++m_refreshDepth;
    const auto leave = qScopeGuard([this] { --m_refreshDepth; });
    // A later refresh or a display clear run inside this one's yield has the
    // last word on the stop name.
    const quint64 refresh = ++m_boardChanges;

    writeFareBoxes(n, false);

    drawTicket(n);

    QCoreApplication::processEvents();
    if (refresh != m_boardChanges)
        return;
    board.ChimeiCtl()->SetChimei(row.StopName);
}

void frmCtl::drawTicket(qint16 n)
{
    const IniRecords::Settings &options = m_app.optionValues();
    const DataIo &data = m_app.dataIo();
    const FareRow &row = data.row(n);
    BoardRefresh::DateChoice choice = BoardRefresh::DateChoice::Fixed;
    if (options.seiriken.Option4[0] != 0)
        choice = BoardRefresh::DateChoice::Today;
    else if (options.seiriken.Option4[1] != 0)
        choice = BoardRefresh::DateChoice::AtRouteSetting;
    const QString date = BoardRefresh::ticketDate(
        choice, SystemClock::today(), TicketDate, options.seiriken.Label10);

    picSeirikenPrev->clear();
    if (options.seiriken.chkUseSeiriPrev == 1) {
        m_app.seiriken().Kirevo_DrawSeiriken(options.seiriken.txtSeiriPlgDir,
            picSeirikenPrev->image(), row.StopName, date,
            SystemClock::now().toString(QStringLiteral("HH:mm:ss")),
            qint32(RouteSetting::leadingNumber(data.RouteNoText)), row.TicketNo, n,
            Combo1->currentIndex());
        picSeirikenPrev->update();
    }
    // A listener hears what the ticket says, not the picture's name.
    picSeirikenPrev->setAccessibleDescription(
        options.seiriken.chkUseSeiriPrev == 1 ? m_app.seiriken().ticketText() : QString());
}

void frmCtl::Combo1_Click()
{
    // Only a stop on the board has a ticket; a cleared board shows none.
    const DataIo &data = m_app.dataIo();
    if (data.StopCount <= 0 || !Command2[1]->isEnabledTo(this))
        return;
    drawTicket(qint16(data.CurStopIndex + 1));
}

void frmCtl::writeFareBoxes(qint16 n, bool blankUnreached)
{
    const IniRecords::Settings &options = m_app.optionValues();
    DataIo &data = m_app.dataIo();
    Form1 &board = m_app.board();
    const FareRow &row = data.row(n);

    BoardRefresh::InfoOptions info;
    const IniRecords::DegitInfo &degit = options.degit;
    info.stopOrder = {degit.Check3[0] == 1, degit.Combo4[0]};
    info.countFromZero = degit.Check3[4] == 1;
    info.ticketNumber = {degit.Check3[1] == 1, degit.Combo4[1]};
    info.routeNumber = {degit.Check3[2] == 1, degit.Combo4[2]};
    info.dataColumn = {degit.Check3[3] == 1, degit.Combo4[3]};
    info.columnIndex = degit.Combo4[4];
    // The page in front: its labels, its mark and its fares go together.
    // A step can take the page in front away; the page then shown starts clean.
    const int pageBefore = board.labelPage();
    m_models->stopInForce(n);
    const PageTurner &pages = board.pages();
    board.showPage(pages.page(), pages.pageCount());
    BoardRefresh::BoxSpan span;
    span.count = board.boxCount();
    span.firstColumn = pages.page() * span.count + 1;
    span.blankUnreached = blankUnreached || pages.page() != pageBefore;
    BoardRefresh::SecondFare second;
    const std::optional<FareKinds::Kind> kind = FareDisplay::secondKind(board.fareChoice());
    if (board.showsSecondFare() && kind) {
        const FareKinds::Rules rules = m_models->fareRules();
        second = [&data, &row, n, kind, rules](int column) {
            return FareKinds::fare(*kind, row, n, column, data.kinds, rules);
        };
    }
    const auto writes = BoardRefresh::boxWrites(
        row, n, data.StartSection, [this] { return Check2->isChecked(); }, data.RouteNoText, info,
        span, second);
    for (const BoardRefresh::BoxWrite &write : writes) {
        if (write.second.isValid())
            board.Degit(write.box)->setValues(write.value, write.second);
        else
            board.Degit(write.box)->setValue(write.value);
    }
}

void frmCtl::refreshCurrentStop()
{
    try {
        DispData(qint16(m_app.dataIo().CurStopIndex + 1));
    } catch (const std::exception &error) {
        showMessage(QString::fromUtf8(error.what()));
    }
}

void frmCtl::Command2_Click(int index)
{
    DataIo &data = m_app.dataIo();
    const auto next = Stepping::nextIndex(data.CurStopIndex, data.StopCount, index == 1);
    if (!next)
        return;
    data.CurStopIndex = *next;

    const IniRecords::SoundInfo &options = m_app.optionValues().sound;
    const bool always = options.Option2[0] != 0;
    std::optional<qint16> columnValue;
    const int column = options.Combo1 + 1;
    if (!always && column >= 1 && column <= DataIo::FareCount)
        columnValue = data.row(data.CurStopIndex + 1).fare(column);
    if (const auto slot = Stepping::soundField(always, columnValue)) {
        m_app.sound().PlaySnd(
            options.txtSelectSound[soundIndex(*slot)], QStringLiteral("S2"), options.Option6[0], 0);
    }
    refreshCurrentStop();
}

void frmCtl::Check1_Click()
{
    Form1 &board = m_app.board();
    // What a cleared display locks; the announcement frame follows the speech engine.
    QWidget *const locked[] = {Frame1[0], Frame1[1], Command2[0], Command2[1], Frame6};
    const bool cleared = Check1->isChecked();
    if (cleared) {
        ++m_boardChanges; // a refresh waiting in its yield shows no name now
        board.ChimeiCtl()->SetChimei(QString());
        for (int i = 1; i <= board.boxCount(); ++i)
            board.Degit(i)->ResetDegit(false);
        board.Timer1()->stop();
        board.TimeDegit(0)->setValue(QString());
        board.TimeDegit(1)->setValue(QString());
    }
    board.setFaresLit(!cleared);
    for (QWidget *w : locked)
        w->setEnabled(!cleared);
    if (cleared) {
        grpM_Tape->setEnabled(false);
        return;
    }
    if (!board.TimeDegit(0)->isHidden())
        board.Timer1()->start();
    grpM_Tape->setEnabled(m_app.tape().SpeechAvailable());
    refreshCurrentStop();
}

void frmCtl::Check4_Click()
{
    if (Check4->isChecked()) {
        keepWholeOnScreen(PreviewOpenWidth);
        setFixedSize(PreviewOpenWidth, PanelHeight);
        Check4->setText(QStringLiteral("<<"));
        Check4->setToolTip(QStringLiteral("整理券プレビューを隠します"));
    } else {
        setFixedSize(PreviewClosedWidth, PanelHeight);
        Check4->setText(QStringLiteral(">>"));
        Check4->setToolTip(QStringLiteral("整理券プレビューを開きます"));
    }
}

void frmCtl::keepWholeOnScreen(int newWidth)
{
    const QScreen *where = screen();
    if (!where)
        return;
    const QRect area = where->availableGeometry();
    // The frame keeps its borders; only the client area grows.
    const QRect frame = frameGeometry();
    const int overflow = frame.right() + (newWidth - width()) - area.right();
    if (overflow > 0)
        move(std::max(frame.left() - overflow, area.left()), frame.top());
}

void frmCtl::HScroll1_Change(int index)
{
    Label1[index]->setText(QString::number(HScroll1[index]->value()));
    Label1[index]->setAccessibleDescription(Label1[index]->text());
    ChimeiCtl_B *chimei = m_app.board().ChimeiCtl();
    chimei->setSpeed(qint16(HScroll1[0]->value()));
    chimei->setScrollStartWait(qint32(HScroll1[1]->value()));
}

void frmCtl::Command4_Click()
{
    Form1 &board = m_app.board();
    board.setEnabled(false);
    setEnabled(false);
    m_app.openOptions();
    board.setEnabled(true);
    setEnabled(true);
    board.ChimeiCtl()->SetChimei(QString());
    board.ChimeiCtl()->SetChimei(m_app.dataIo().row(m_app.dataIo().CurStopIndex + 1).StopName);
}

QString frmCtl::versionText(int currentYear)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("型番：") + AppInfo::executableBaseName() + crlf
        + QStringLiteral("バージョン：%1.%2.%3")
              .arg(AppInfo::versionMajor())
              .arg(AppInfo::versionMinor())
              .arg(AppInfo::versionRevision())
        + crlf + crlf + QStringLiteral("配布：KirevoVoz4 プロジェクト") + crlf
        + QStringLiteral("開発：KirevoVoz4 開発チーム 2025-%1").arg(currentYear) + crlf;
}

void frmCtl::Command8_Click()
{
    Form1 &board = m_app.board();
    board.setEnabled(false);
    Call_dlg110(this, 1, versionText(SystemClock::today().year()));
    board.setEnabled(true);
}

void frmCtl::MnuHideCopy_Click()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(picSeirikenPrev->image());
}

void frmCtl::cmdTapeNext_Click()
{
    mdlM_Tape &tape = m_app.tape();
    tape.TapeNext();
    if (tape.GetTapeStepFlag(tape.GetTapePos()) == 1)
        Command2_Click(1);
}

void frmCtl::cmdTapeBack_Click()
{
    mdlM_Tape &tape = m_app.tape();
    tape.TapeBack();
    if (tape.GetTapeStepFlag(tape.GetTapePos()) == 1)
        Command2_Click(0);
}

void frmCtl::cmdTapeStop_Click()
{
    m_app.tape().StopTape();
}

void frmCtl::cmdTapeSet_Click()
{
    if (SpeechEngine *engine = m_app.tape().engine())
        SpeechSettingsDialog::adjust(this, QStringLiteral("音声の調節"), *engine);
}

bool frmCtl::takeTicketPlugin(const QString &pluginPath, bool fresh)
{
    if (fresh)
        Combo1->clear();
    return PluginBinding::SetPlgin(
               m_app.seiriken(), pluginPath, nullptr, nullptr, picSeirikenPrev, Combo1)
        != 0;
}

void frmCtl::showBacklightPicture()
{
    Option4_Click(Option4[0]->isChecked() ? 0 : (Option4[1]->isChecked() ? 1 : 2));
}

void frmCtl::Option4_Click(int index)
{
    const IniRecords::PanelInfo &options = m_app.optionValues().panel;
    Form1 &board = m_app.board();
    const bool known = index >= 0 && index <= 2;
    // The user-panel button of each state: OFF, ON1, ON2.
    constexpr int userPanelChoice[3] = {6, 2, 5};
    const bool useUserPanel
        = known && options.Option3[1] != 0 && options.Option3[userPanelChoice[index]] != 0;
    const int code
        = board.switchPanel(index, useUserPanel, known ? options.txtSelectPanel[index] : QString());
    if (code != 0) {
        // Which picture failed, so the user knows which file to mend.
        const QString detail = useUserPanel
            ? QStringLiteral("パネル画像：%1\n理由：%2")
                  .arg(QDir::toNativeSeparators(
                           QFileInfo(options.txtSelectPanel[index]).absoluteFilePath()),
                      RunTimeError::description(code))
            : QString();
        showMessage(PanelPicture::errorMessage(code), detail, true);
    }
    // Also after a failure the labels take the state's colour. A state that
    // does not exist has none; the labels then take the colour of the state
    // the panel is set to, whose picture the board keeps.
    int colourOf = index;
    if (!known) {
        colourOf = 0;
        for (int i = 0; i < 3; ++i) {
            if (Option4[i]->isChecked())
                colourOf = i;
        }
    }
    board.setLabelColour(ColorRef::toQColor(options.Command5[colourOf]));
}
