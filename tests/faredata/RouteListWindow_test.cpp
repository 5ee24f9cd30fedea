#include "Hy3Bytes.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "faredata/DataIo.h"
#include "faredata/RouteListModel.h"
#include "faredata/RouteListScanner.h"
#include "faredata/RouteListWindow.h"
#include "faredata/RouteName.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"
#include "platform/Cp932.h"
#include "sound/SoundDevice.h"
#include "sound/mdlSndAPI.h"

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// `cut` bytes are taken off the end of the numbered route.
QByteArray routeBytes(int stops, int cut = 0)
{
    return Hy3Bytes::numberedRoute(stops, -1, cut);
}

// Hears which file each channel plays.
class PlayLog : public SoundDevice
{
public:
    explicit PlayLog(QStringList &played)
        : m_played(played)
    { }
    void close(const QString &alias) override { m_open.remove(alias); }
    bool open(const QString &alias, const QString &path, SoundType) override
    {
        m_open.insert(alias, path);
        m_played.append(path);
        return true;
    }
    void play(const QString &, bool) override { }
    void stop(const QString &) override { }
    bool isOpen(const QString &alias) const override { return m_open.contains(alias); }
    bool isPlaying(const QString &) override { return false; }
    std::optional<qint64> lengthMs(const QString &) override { return 0; }

private:
    QStringList &m_played;
    QHash<QString, QString> m_open;
};

class RouteListTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(fare.isValid() && tape.isValid());

        write(fare.filePath(QStringLiteral("12.hy3")), routeBytes(5));
        write(fare.filePath(QStringLiteral("3.hy3")), routeBytes(3));
        write(fare.filePath(QStringLiteral("3.name.txt")), QStringLiteral("港南町循環\n").toUtf8());
        write(fare.filePath(QStringLiteral("7.hy3")), routeBytes(4, 20)); // cut short
        write(fare.filePath(QStringLiteral("readme.txt")), "notes, not fares");
        write(tape.filePath(QStringLiteral("12TP.CSV")), "1,1,次は停留所2です。\r\n");
        startApp();
    }

    void TearDown() override
    {
        app.reset();
        SeamedTest::TearDown();
    }

    void startApp()
    {
        app.reset();
        auto sound = std::make_unique<mdlSndAPI>(std::make_unique<PlayLog>(played));
        app = std::make_unique<KirevoApp>(std::move(sound));
        app->setExitHandler([] {});
        app->start();
        app->options().Text2[0]->setText(fare.path());
        app->options().Text2[1]->setText(tape.path());
        routeSound = fare.filePath(QStringLiteral("route.wav"));
        write(routeSound, "RIFF");
        app->options().txtSelectSound[0]->setText(routeSound);
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // Presses a key on the panel, the window the driver works in.
    void panelKey(Qt::Key key)
    {
        frmCtl &panel = app->panel();
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        QTest::keyClick(&panel, key);
    }

    // Types text that has no key of its own, as an input method hands it over.
    static void type(QWidget *target, const QString &text)
    {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Opens the list with the panel's key and waits for the folder to be read.
    RouteListWindow &openList()
    {
        panelKey(Qt::Key_F2);
        EXPECT_TRUE(app->hasRouteList());
        RouteListWindow &list = app->routeList();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        waitListed(list);
        return list;
    }

    // Lets the event loop run until `done` holds, for at most five seconds.
    static bool eventually(const std::function<bool()> &done)
    {
        return QTest::qWaitFor(done, 5000);
    }

    static void waitListed(RouteListWindow &list)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list.scanner().isScanning(); }, 5000));
    }

    template <typename W> static W *child(RouteListWindow &list, const char *name)
    {
        auto *w = list.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // What the table shows in a row, column by column.
    static QStringList shownRow(RouteListWindow &list, int row)
    {
        QTableView *table = child<QTableView>(list, "routes");
        QStringList cells;
        for (int c = 0; c < table->model()->columnCount(); ++c)
            cells.append(table->model()->index(row, c).data().toString());
        return cells;
    }

    static int rowOfRoute(RouteListWindow &list, const QString &route)
    {
        for (int row = 0; row < list.model().rowCount(); ++row) {
            if (list.model().entry(row).route == route)
                return row;
        }
        return -1;
    }

    // Moves the list's current row with the arrow keys, as a user would.
    static void goToRoute(RouteListWindow &list, const QString &route)
    {
        QTableView *table = child<QTableView>(list, "routes");
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
        const int row = rowOfRoute(list, route);
        ASSERT_GE(row, 0) << route.toStdString();
        for (int i = 0; i < row; ++i)
            QTest::keyClick(table, Qt::Key_Down);
        ASSERT_EQ(table->currentIndex().row(), row);
    }

    QTemporaryDir fare;
    QTemporaryDir tape;
    QStringList played;
    QString routeSound;
    std::unique_ptr<KirevoApp> app;

private:
};

} // namespace

TEST_F(RouteListTest, ListsEveryFareFileWithADamagedOneMarkedAndOtherFilesLeftOut)
{
    RouteListWindow &list = openList();
    EXPECT_TRUE(list.isActiveWindow());
    EXPECT_EQ(list.windowTitle(), QStringLiteral("路線一覧"));

    ASSERT_EQ(list.model().rowCount(), 3);
    // 系統, 名前, 停留所数, 始発, 終点, 放送, 状態
    EXPECT_EQ(shownRow(list, 0),
        (QStringList {QStringLiteral("3"), QStringLiteral("港南町循環"), QStringLiteral("3"),
            QStringLiteral("停留所1"), QStringLiteral("停留所3"), QStringLiteral("なし"),
            QString()}));
    const QStringList damaged = shownRow(list, 1);
    EXPECT_EQ(damaged.at(0), QStringLiteral("7"));
    EXPECT_EQ(damaged.at(6), QStringLiteral("壊れています：途中で切れています（4件中3件が完全）"));
    // The announcement file is found whatever the case of its name.
    EXPECT_EQ(shownRow(list, 2),
        (QStringList {QStringLiteral("12"), QString(), QStringLiteral("5"),
            QStringLiteral("停留所1"), QStringLiteral("停留所5"), QStringLiteral("あり"),
            QString()}));
    EXPECT_EQ(child<QLabel>(list, "status")->text(), QStringLiteral("3件（壊れたファイル 1件）"));

    // Choosing the damaged route says why it cannot be set.
    goToRoute(list, QStringLiteral("7"));
    EXPECT_TRUE(
        child<QLabel>(list, "detail")->text().contains(QStringLiteral("途中で切れています")));
    EXPECT_FALSE(child<QPushButton>(list, "setRoute")->isEnabled());
}

TEST_F(RouteListTest, ARouteChosenInTheListIsSetByThePanelsOwnRouteSetting)
{
    RouteListWindow &list = openList();
    goToRoute(list, QStringLiteral("12"));
    QComboBox *section = child<QComboBox>(list, "section");
    // Sections 1 to 4: the last stop is never a starting section. The names
    // come when the file has been read.
    ASSERT_EQ(section->count(), 4);
    EXPECT_TRUE(eventually([&] { return section->itemText(1) == QStringLiteral("2　停留所2"); }));
    section->setFocus();
    QTest::keyClick(section, Qt::Key_Down);
    ASSERT_EQ(section->currentIndex(), 1);
    played.clear();
    sleeps.clear();
    QTest::keyClick(section, Qt::Key_Return);

    frmCtl &panel = app->panel();
    EXPECT_EQ(panel.Label2[0]->text(), QStringLiteral("12"));
    EXPECT_EQ(panel.Label2[2]->text(), QStringLiteral("2"));
    DataIo &data = app->dataIo();
    EXPECT_EQ(data.StopCount, 5);
    EXPECT_EQ(data.CurStopIndex, 1);
    EXPECT_EQ(data.RouteNoText, QStringLiteral("12"));
    // The route setting's own sound and lamp-test pause.
    EXPECT_EQ(played, QStringList {routeSound});
    EXPECT_TRUE(sleeps.contains(3000));
    EXPECT_TRUE(panel.Command2[1]->isEnabled());
    // Stop 2's fares from the starting section on.
    EXPECT_EQ(app->board().Degit(2)->Value().toInt(), 202);
    EXPECT_EQ(app->board().Degit(5)->Value().toInt(), 205);
    EXPECT_TRUE(MessageBox::shownBoxes().isEmpty());

    // The button does the same, from section 1.
    section->setCurrentIndex(0);
    sleeps.clear();
    QTest::mouseClick(child<QPushButton>(list, "setRoute"), Qt::LeftButton);
    EXPECT_EQ(data.CurStopIndex, 0);
    EXPECT_TRUE(sleeps.contains(3000));
}

TEST_F(RouteListTest, ThePanelsRefusalsHoldForARouteFromTheList)
{
    RouteListWindow &list = openList();
    goToRoute(list, QStringLiteral("12"));
    QPushButton *set = child<QPushButton>(list, "setRoute");

    // The file went away after it was listed: the panel's own message.
    ASSERT_TRUE(QFile::remove(fare.filePath(QStringLiteral("12.hy3"))));
    sleeps.clear();
    QTest::mouseClick(set, Qt::LeftButton);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_EQ(
        MessageBox::shownBoxes().at(0).text, QStringLiteral("指定した系統のデータがありません..."));
    EXPECT_FALSE(sleeps.contains(3000));
    EXPECT_EQ(app->dataIo().StopCount, 0);

    // While the display is cleared the panel takes no route.
    QTest::keyClick(child<QTableView>(list, "routes"), Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(list.model().entry(0).route, QStringLiteral("3"));
    QTest::mouseClick(set, Qt::LeftButton);
    ASSERT_EQ(app->dataIo().StopCount, 3);
    app->panel().Check1->click();
    ASSERT_TRUE(app->panel().Check1->isChecked());
    MessageBox::clearTestState();
    sleeps.clear();
    QTest::mouseClick(set, Qt::LeftButton);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(MessageBox::shownBoxes().at(0).text.contains(QStringLiteral("表示消去中")));
    EXPECT_FALSE(sleeps.contains(3000));
}

TEST_F(RouteListTest, RenamingARouteWritesItsNameFile)
{
    RouteListWindow &list = openList();
    goToRoute(list, QStringLiteral("12"));
    QLineEdit *name = child<QLineEdit>(list, "name");
    name->setFocus();
    type(name, QStringLiteral("七色温泉郷行き"));
    QTest::mouseClick(child<QPushButton>(list, "saveName"), Qt::LeftButton);
    QFile file(fare.filePath(QStringLiteral("12.name.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("七色温泉郷行き\n"));
    EXPECT_EQ(shownRow(list, rowOfRoute(list, QStringLiteral("12"))).at(1),
        QStringLiteral("七色温泉郷行き"));

    // F2 on the list renames in place; Enter keeps it.
    goToRoute(list, QStringLiteral("3"));
    EXPECT_EQ(name->text(), QStringLiteral("港南町循環"));
    QTableView *table = child<QTableView>(list, "routes");
    table->setCurrentIndex(table->model()->index(0, RouteListModel::Name));
    QTest::keyClick(table, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    type(editor, QStringLiteral("母恋駅前線"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view hands the edit over once the key has been handled.
    EXPECT_TRUE(eventually([&] {
        return RouteName::read(fare.filePath(QStringLiteral("3.hy3")))
            == QStringLiteral("母恋駅前線");
    }));
    EXPECT_EQ(name->text(), QStringLiteral("母恋駅前線"));

    // A name that cannot be written is said so, and the old one stays.
    ASSERT_TRUE(QFile::remove(fare.filePath(QStringLiteral("3.name.txt"))));
    ASSERT_TRUE(QDir(fare.path()).mkdir(QStringLiteral("3.name.txt")));
    name->setFocus();
    name->selectAll();
    type(name, QStringLiteral("別の名前"));
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(MessageBox::shownBoxes().size(), 1);
    EXPECT_TRUE(
        MessageBox::shownBoxes().at(0).text.startsWith(QStringLiteral("名前を保存できません")));
    EXPECT_TRUE(MessageBox::shownBoxes().at(0).detail.endsWith(QStringLiteral("3.name.txt")));
    EXPECT_EQ(shownRow(list, 0).at(1), QStringLiteral("母恋駅前線"));
    // Enter in the name field sets no route.
    EXPECT_FALSE(sleeps.contains(3000));
}

TEST_F(RouteListTest, TheListFollowsChangesOfTheFolder)
{
    RouteListWindow &list = openList();
    goToRoute(list, QStringLiteral("12"));
    const QPersistentModelIndex chosen = child<QTableView>(list, "routes")->currentIndex();

    write(fare.filePath(QStringLiteral("20.hy3")), routeBytes(6));
    ASSERT_TRUE(QFile::remove(fare.filePath(QStringLiteral("3.hy3"))));
    EXPECT_TRUE(eventually([&] {
        return list.model().rowCount() == 3 && rowOfRoute(list, QStringLiteral("20")) == 2;
    }));
    EXPECT_EQ(rowOfRoute(list, QStringLiteral("3")), -1);
    // The route chosen stays chosen.
    ASSERT_TRUE(chosen.isValid());
    EXPECT_EQ(list.model().entry(chosen.row()).route, QStringLiteral("12"));
    EXPECT_EQ(child<QTableView>(list, "routes")->currentIndex().row(), chosen.row());

    // An announcement file that comes later is seen too.
    write(tape.filePath(QStringLiteral("20tp.csv")), "1,1,x\r\n");
    EXPECT_TRUE(eventually([&] {
        return shownRow(list, 2).at(RouteListModel::Announcements) == QStringLiteral("あり");
    }));

    // Another fare data folder in the options is listed once they close.
    QTemporaryDir other;
    write(other.filePath(QStringLiteral("40.hy3")), routeBytes(2));
    // The options open from the panel's "設定..." and close with OK.
    QTimer::singleShot(0, [&] {
        app->options().Text2[0]->setText(other.path());
        app->options().findChild<QPushButton *>(QStringLiteral("Command4"))->click();
    });
    QTest::mouseClick(app->panel().Command4, Qt::LeftButton);
    ASSERT_FALSE(app->options().isVisible());
    waitListed(list);
    ASSERT_EQ(list.model().rowCount(), 1);
    EXPECT_EQ(list.model().entry(0).route, QStringLiteral("40"));
}

TEST_F(RouteListTest, EscapeClosesTheListAndItKeepsItsPlace)
{
    RouteListWindow &list = openList();
    list.setGeometry(120, 140, 700, 380);
    QTest::keyClick(child<QTableView>(list, "routes"), Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());

    // F2 brings it back; in a new run it comes where it was left.
    panelKey(Qt::Key_F2);
    EXPECT_TRUE(list.isVisible());
    list.close();
    startApp();
    RouteListWindow &again = openList();
    EXPECT_EQ(again.geometry(), QRect(120, 140, 700, 380));
}

TEST_F(RouteListTest, TheBoardsRightButtonMenuOpensTheList)
{
    bool offered = false;
    // Choose the entry once the menu is up.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *a : menu->actions()) {
            if (a->text() == QStringLiteral("路線一覧…")) {
                offered = true;
                menu->setActiveAction(a);
            }
        }
        QTest::keyClick(menu, offered ? Qt::Key_Return : Qt::Key_Escape);
    });
    M_Degit *box = app->board().Degit(3);
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QCoreApplication::sendEvent(box, &event);
    // The menu pops up and returns at once; the choice comes from the loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return offered; }));
    ASSERT_TRUE(app->hasRouteList());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&app->routeList()));
}

TEST_F(RouteListTest, TheImportButtonOpensTheImportDialog)
{
    RouteListWindow &list = openList();
    QSignalSpy asked(&list, &RouteListWindow::importRequested);
    QPushButton *import = child<QPushButton>(list, "importGtfs");
    EXPECT_EQ(import->text(), QStringLiteral("GTFS-JP から取り込む…"));
    QTest::mouseClick(import, Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);

    // The program answers it with its import dialog.
    QWidget *dialog = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("GtfsImportDialog") && w->isVisible())
            dialog = w;
    }
    ASSERT_NE(dialog, nullptr);
    dialog->close();
}

TEST_F(RouteListTest, ARenamedRowShowsWhatTheNameFileHolds)
{
    RouteListWindow &list = openList();
    goToRoute(list, QStringLiteral("12"));
    QLineEdit *name = child<QLineEdit>(list, "name");
    name->setFocus();
    type(name, QStringLiteral("  七色温泉郷行き　 "));
    QTest::keyClick(name, Qt::Key_Return);
    const int row = rowOfRoute(list, QStringLiteral("12"));
    EXPECT_EQ(
        RouteName::read(fare.filePath(QStringLiteral("12.hy3"))), QStringLiteral("七色温泉郷行き"));
    EXPECT_EQ(shownRow(list, row).at(RouteListModel::Name), QStringLiteral("七色温泉郷行き"));
    EXPECT_EQ(name->text(), QStringLiteral("七色温泉郷行き"));

    // Renamed in place with F2: the row, too, shows the name as it was kept.
    QTableView *table = child<QTableView>(list, "routes");
    table->setFocus();
    table->setCurrentIndex(table->model()->index(row, RouteListModel::Name));
    QTest::keyClick(table, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    type(editor, QStringLiteral(" 母恋駅前線  "));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(eventually([&] {
        return RouteName::read(fare.filePath(QStringLiteral("12.hy3")))
            == QStringLiteral("母恋駅前線");
    }));
    EXPECT_EQ(shownRow(list, row).at(RouteListModel::Name), QStringLiteral("母恋駅前線"));
}

TEST_F(RouteListTest, TheSectionsShowTheStopsOfTheRouteChosenNow)
{
    QByteArray route20 = Hy3Bytes::le16(3);
    const QStringList stops20
        = {QStringLiteral("母恋駅前"), QStringLiteral("港南町"), QStringLiteral("七色温泉郷")};
    for (int n = 1; n <= 3; ++n)
        route20 += Hy3Bytes::record(Cp932::encode(stops20.at(n - 1)), n, {100});
    write(fare.filePath(QStringLiteral("20.hy3")), route20);

    RouteListWindow &list = openList();
    QComboBox *section = child<QComboBox>(list, "section");
    goToRoute(list, QStringLiteral("12"));
    ASSERT_TRUE(eventually([&] { return section->itemText(0) == QStringLiteral("1　停留所1"); }));
    // Two choices in a row: only the second one's names come.
    goToRoute(list, QStringLiteral("3"));
    goToRoute(list, QStringLiteral("20"));
    const QStringList expected = {QStringLiteral("1　母恋駅前"), QStringLiteral("2　港南町")};
    const auto shown = [&] {
        QStringList items;
        for (int i = 0; i < section->count(); ++i)
            items.append(section->itemText(i));
        return items;
    };
    ASSERT_TRUE(eventually([&] { return shown() == expected; }))
        << shown().join(u'|').toStdString();

    // The names of route 12 read for the earlier choice come in late: the
    // sections stay those of route 20.
    const QString path12 = list.model().entry(rowOfRoute(list, QStringLiteral("12"))).path;
    emit list.scanner().stopsReady(path12,
        {QStringLiteral("停留所1"), QStringLiteral("停留所2"), QStringLiteral("停留所3"),
            QStringLiteral("停留所4"), QStringLiteral("停留所5")},
        QString());
    EXPECT_EQ(shown(), expected);
    // And the route set is route 20 from its second section.
    section->setFocus();
    QTest::keyClick(section, Qt::Key_Down);
    QTest::keyClick(section, Qt::Key_Return);
    EXPECT_EQ(app->dataIo().RouteNoText, QStringLiteral("20"));
    EXPECT_EQ(app->dataIo().CurStopIndex, 1);
}
