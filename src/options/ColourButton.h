#pragma once

#include <QPushButton>

// A captionless button that shows a colour and holds it as a COLORREF
// (0x00BBGGRR), the form in which settings files store colours.
class ColourButton : public QPushButton
{
    Q_OBJECT
public:
    explicit ColourButton(QWidget *parent = nullptr);

    quint32 BackColor() const { return m_colour; }
    void setBackColor(quint32 colorref);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    quint32 m_colour = 0x00C0C0C0;
};
