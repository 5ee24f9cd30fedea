#pragma once

#include <QWidget>

// The mark on the board while the live recording runs: a red dot and "録画".
// It stays out of the recording's own frames.
class RecordingMark : public QWidget
{
    Q_OBJECT
public:
    explicit RecordingMark(QWidget *board);

    // While the board is taken for a frame, the mark paints nothing.
    void setTaking(bool taking) { m_taking = taking; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_taking = false;
};
