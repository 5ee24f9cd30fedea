/*
 * Lets the user pick a day in a modal calendar and writes it into a date record. Call_dlg111 hands
 * the call to an installed handler; without one it runs a DateDialog and reads the calendar once
 * exec() has returned.
 */
#include "dialogs/DateDialog.h"

#include "dialogs/OkCancelButtons.h"
#include "platform/SystemClock.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

Call_dlg111Handler &handler()
{
    static Call_dlg111Handler h;
    return h;
}

} // namespace

DateDialog::DateDialog(QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("DateDialog"));
    setWindowTitle(QStringLiteral("日付の選択"));
    // CustomizeWindowHint drops the default title-bar hints, so just the title and the close
    // button are asked for.
    setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setGridVisible(true);
    m_calendar->setSelectedDate(SystemClock::today());
    layout->addWidget(m_calendar);
    const OkCancelButtons buttons = OkCancelButtons::make(this);
    m_ok = buttons.ok;
    m_cancel = buttons.cancel;
    // A double-click or Enter on a day confirms it, as in other calendars.
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    layout->addWidget(buttons.box);
}

// An empty function brings the real dialog back, since Call_dlg111 tests the handler before
// calling it.
void setCall_dlg111Handler(Call_dlg111Handler h)
{
    handler() = std::move(h);
}

int Call_dlg111(QWidget *owner, SystemTime &date)
{
    if (handler())
        return handler()(owner, date);

    DateDialog dialog(owner);
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const QDate chosen = dialog.calendar()->selectedDate();
    if (!chosen.isValid())
        return 0;
    // The time fields keep what the caller had in them.
    date.wYear = quint16(chosen.year());
    date.wMonth = quint16(chosen.month());
    date.wDay = quint16(chosen.day());
    // Qt counts Monday as 1 up to Sunday as 7; the remainder turns 7 into 0 and leaves 1 to 6
    // alone.
    date.wDayOfWeek = quint16(chosen.dayOfWeek() % 7);
    return 1;
}
