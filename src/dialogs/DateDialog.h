#pragma once

#include <QDialog>

#include <functional>

class QCalendarWidget;
class QPushButton;

// A date record with the fields of the system's time record, in its order.
struct SystemTime
{
    quint16 wYear = 0;
    quint16 wMonth = 0;
    quint16 wDayOfWeek = 0; // 0 is Sunday
    quint16 wDay = 0;
    quint16 wHour = 0;
    quint16 wMinute = 0;
    quint16 wSecond = 0;
    quint16 wMilliseconds = 0;
};

// A calendar to pick one day, opened on today's date.
class DateDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DateDialog(QWidget *owner);

    QCalendarWidget *calendar() const { return m_calendar; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QCalendarWidget *m_calendar = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

// Opens the date dialog owned by the given window. Returns nonzero when
// the user confirmed a day, and then the year, month, day and day of week
// of `date` are set; returns 0 when cancelled, and `date` is left as it was.
int Call_dlg111(QWidget *owner, SystemTime &date);

// Test seam: while set, the handler gets the call instead of a dialog opening.
using Call_dlg111Handler = std::function<int(QWidget *owner, SystemTime &date)>;
void setCall_dlg111Handler(Call_dlg111Handler handler);
