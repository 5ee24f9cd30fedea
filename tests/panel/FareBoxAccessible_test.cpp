#include "Hy3Bytes.h"
#include "PanelKeypad.h"
#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "board/Form1.h"
#include "board/M_Degit.h"
#include "dialogs/MessageBox.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"
#include "platform/AccessibleEvents.h"
#include "platform/Cp932.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A copy of the parts the tests need, because the event is only lent to the listener for the
// length of the call. The object pointer is compared and never followed.
struct Heard
{
    QObject *object;
    QAccessible::Event type;
    QVariant value;
};

// Filled by listen, a plain function with no object of its own to store into, and read through
// EventSpy. One spy at a time: a second would empty this list, and its end would take the listener
// away from the first.
std::vector<Heard> heard;

void listen(QAccessibleEvent &event)
{
    QVariant value;
    // Only an event of this type is a QAccessibleValueChangeEvent, so the cast has to wait for the
    // check. Other events keep an invalid value.
    if (event.type() == QAccessible::ValueChanged)
        value = static_cast<QAccessibleValueChangeEvent &>(event).value();
    heard.push_back({event.object(), event.type(), value});
}

// Every announcement the program makes, as a screen reader's bridge would
// receive it, for the life of the object.
class EventSpy
{
public:
    EventSpy()
    {
        heard.clear();
        AccessibleEvents::setListener(listen);
    }
    ~EventSpy()
    {
        AccessibleEvents::setListener({});
        heard.clear();
    }
    EventSpy(const EventSpy &) = delete;
    EventSpy &operator=(const EventSpy &) = delete;

    static int count(QObject *object, QAccessible::Event type)
    {
        int n = 0;
        for (const Heard &h : heard)
            n += h.object == object && h.type == type ? 1 : 0;
        return n;
    }
    static int countFor(QObject *object)
    {
        int n = 0;
        for (const Heard &h : heard)
            n += h.object == object ? 1 : 0;
        return n;
    }
};

} // namespace

class FareBoxAccessibleTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Stop n issues ticket n; a fare changes for ticket 2 only at stop 3,
        // and the last stop's name is long enough to scroll.
        QByteArray route = Hy3Bytes::le16(3);
        // After the stop count, each record holds the stop's name, its ticket and the fares for
        // tickets 1 upward. At stop 2 they are 150 and 100, at stop 3 they are 150, 180 and 100.
        route += Hy3Bytes::record(Cp932::encode(u"停留所1"_s), 1, {100});
        route += Hy3Bytes::record(Cp932::encode(u"停留所2"_s), 2, {150, 100});
        route += Hy3Bytes::record(Cp932::encode(u"県立中央病院前停留所"_s), 3, {150, 180, 100});
        QFile f(dir.filePath(u"8.hy3"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(route);
        // Closing flushes the data, so the file is complete before the program reads it.
        f.close();
        app = std::make_unique<KirevoApp>();
        app->setExitHandler([] {});
        app->start();
        // The fare folder; route 8 is looked up there as 8.hy3.
        app->options().Text2[0]->setText(dir.path());
    }

    void TearDown() override
    {
        // The program goes before the base class undoes its own setup. If SetUp stopped early, app
        // is still null, which reset accepts.
        app.reset();
        SeamedTest::TearDown();
    }

    Form1 &board() { return app->board(); }
    frmCtl &panel() { return app->panel(); }

    static void click(QAbstractButton *button) { PanelKeypad::click(button); }

    // Route 8 from its first section, entered on the keypad.
    void setRoute()
    {
        PanelKeypad::setRoute(panel(), 8, 1);
        ASSERT_TRUE(MessageBox::shownBoxes().isEmpty());
    }

    void step() { click(panel().Command2[1]); }

    // Qt keeps the interface in its own cache, so callers must not delete it.
    QAccessibleInterface *box(int i)
    {
        return QAccessible::queryAccessibleInterface(board().Degit(i));
    }

    QTemporaryDir dir;
    std::unique_ptr<KirevoApp> app;
};

TEST_F(FareBoxAccessibleTest, EachBoxReadsItsShownFareAsItsValue)
{
    setRoute();
    step();
    step();
    struct Case
    {
        int box;
        QString name;
        QString value;
        QVariant number;
    };
    const Case cases[] = {
        {1, u"整理券 1 の運賃"_s, u"150"_s, 150},
        {2, u"整理券 2 の運賃"_s, u"180"_s, 180},
        {3, u"整理券 3 の運賃"_s, u"100"_s, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        QAccessibleInterface *a = box(c.box);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(QAccessible::Name), c.name);
        EXPECT_EQ(a->text(QAccessible::Value), c.value);
        EXPECT_EQ(a->text(QAccessible::Description), c.value);
        ASSERT_NE(a->valueInterface(), nullptr);
        EXPECT_EQ(a->valueInterface()->currentValue().toLongLong(), c.number.toLongLong());
        EXPECT_TRUE(a->valueInterface()->currentValue().isValid());
        // Three digits show 999 at most, the most a reader may expect.
        EXPECT_EQ(a->valueInterface()->maximumValue().toLongLong(), 999);
        EXPECT_EQ(a->valueInterface()->minimumValue().toLongLong(), 0);
    }
    // A ticket not yet issued leaves its box dark: a word, not a number.
    QAccessibleInterface *dark = box(4);
    EXPECT_EQ(dark->text(QAccessible::Value), u"消灯"_s);
    // A bridge would read an empty value as 0.0: a dark box offers no number.
    EXPECT_EQ(dark->valueInterface(), nullptr);
}

TEST_F(FareBoxAccessibleTest, AStepAnnouncesOnlyTheFaresThatChangedOnceEach)
{
    setRoute();
    step();
    // Made after the first step, so that the lighting of box 2 at stop 2 is not counted with the
    // changes of the second step.
    EventSpy spy;
    step();
    // Ticket 1 stays at 150; ticket 2 goes from 100 to 180; ticket 3 lights.
    EXPECT_EQ(EventSpy::count(board().Degit(1), QAccessible::ValueChanged), 0);
    EXPECT_EQ(EventSpy::count(board().Degit(2), QAccessible::ValueChanged), 1);
    EXPECT_EQ(EventSpy::count(board().Degit(3), QAccessible::ValueChanged), 1);
    // Boxes that stay dark must send no event of any type, not merely no value change.
    for (int i = 4; i <= board().boxCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EventSpy::countFor(board().Degit(i)), 0);
    }
    // The change is heard as the new value, and nothing else about the box.
    for (const Heard &h : heard) {
        if (h.object == board().Degit(2)) {
            EXPECT_EQ(h.type, QAccessible::ValueChanged);
            EXPECT_EQ(h.value.toLongLong(), 180);
        }
    }
}
