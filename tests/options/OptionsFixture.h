#pragma once

#include "TestSeams.h"

#include "app/KirevoApp.h"
#include "options/frmOption.h"
#include "platform/SystemClock.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QRect &r, std::ostream *os)
{
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

// A started program with its options dialog, on the first of April 2005.
class OptionsTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        SeamedTest::SetUp();
        SystemClock::setFixedNow(QDateTime(QDate(2005, 4, 1), QTime(8, 30)));
        app = std::make_unique<KirevoApp>();
        app->setExitHandler([] {});
    }
    void TearDown() override
    {
        app.reset();
        SeamedTest::TearDown();
    }

    frmOption &options() { return app->options(); }

    // The program as a user finds it, with the dialog open on page `page`.
    frmOption &openOn(int page)
    {
        app->start();
        frmOption &o = options();
        o.show();
        QTest::mouseClick(o.Option1[std::size_t(page)], Qt::LeftButton);
        QCoreApplication::processEvents();
        return o;
    }

    std::unique_ptr<KirevoApp> app;
};

// The ways a user or the program changes a check box or an option button.
enum class Way { Mouse, Key, Accessible, Program };

inline const char *wayName(Way way)
{
    switch (way) {
    case Way::Mouse: return "mouse";
    case Way::Key: return "key";
    case Way::Accessible: return "assistive technology";
    case Way::Program: return "program";
    }
    return "?";
}

// Switches a checkable control the given way: a click, the space key, the
// accessibility interface's toggle action, or setChecked from code. For
// the program way, `on` is the state set; the other ways toggle.
inline void work(QAbstractButton *button, Way way, bool on = true)
{
    switch (way) {
    case Way::Mouse: QTest::mouseClick(button, Qt::LeftButton); break;
    case Way::Key: QTest::keyClick(button, Qt::Key_Space); break;
    case Way::Accessible: {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(button);
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        break;
    }
    case Way::Program: button->setChecked(on); break;
    }
    QCoreApplication::processEvents();
}

constexpr Way AllWays[] = {Way::Mouse, Way::Key, Way::Accessible, Way::Program};
