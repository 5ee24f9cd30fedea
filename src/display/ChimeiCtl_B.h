/*
 * Holds a stop name, a speed and a wait as plain values; the setters store them unchecked and ask
 * for no repaint.
 */
#pragma once
// PLACEHOLDER contract, replaced whole by the stop-name work.
#include <QWidget>

class ChimeiCtl_B : public QWidget
{
    Q_OBJECT
public:
    explicit ChimeiCtl_B(QWidget *parent = nullptr) : QWidget(parent) {}

    void SetChimei(const QString &name) { m_text = name; }
    QString shownName() const { return m_text; }
    qint16 Speed() const { return m_speed; }
    // The panel's slider gives 1 to 2000, which fits in qint16.
    void setSpeed(qint16 v) { m_speed = v; }
    qint32 ScrollStartWait() const { return m_wait; }
    void setScrollStartWait(qint32 v) { m_wait = v; }

private:
    QString m_text;
    qint16 m_speed = 5;
    qint32 m_wait = 1000;
};
