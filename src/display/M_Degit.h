/*
 * Keeps the colours, layout numbers and value of one display box. Setters store what they get
 * without checks or repainting. The value is a QVariant because callers put both numbers and
 * strings in it.
 */
#pragma once
// PLACEHOLDER contract, replaced whole by the seven-segment work.
#include <QVariant>
#include <QWidget>

class M_Degit : public QWidget
{
    Q_OBJECT
public:
    explicit M_Degit(QWidget *parent = nullptr);

    quint32 BaseForeColor() const { return m_base; }
    void setBaseForeColor(quint32 c) { m_base = c; }
    quint32 DegitForeColor() const { return m_lit; }
    void setDegitForeColor(quint32 c) { m_lit = c; }
    quint32 BackColor() const { return m_back; }
    void setBackColor(quint32 c) { m_back = c; }
    qint16 FillZero() const { return m_fill; }
    void setFillZero(qint16 v) { m_fill = v; }
    qint16 ZeroMode() const { return m_zero; }
    void setZeroMode(qint16 v) { m_zero = v; }
    qint16 Shift() const { return m_shift; }
    void setShift(qint16 v) { m_shift = v; }
    qint16 Keta() const { return m_keta; }
    void setKeta(qint16 v) { m_keta = v; }
    qint16 DegitSize() const { return m_size; }
    void setDegitSize(qint16 v) { m_size = v; }
    qint16 DegitStyle() const { return m_style; }
    void setDegitStyle(qint16 v) { m_style = v; }
    QVariant Value() const { return m_value; }
    // Kept as given: neither m_keta nor m_fill changes what Value() returns.
    void setValue(const QVariant &v) { m_value = v; }
    bool UserSet() const { return m_userSet; }
    void setUserSet(bool v) { m_userSet = v; }

    // The digit count is read at the call, so setKeta() must come first; a later change leaves the
    // stored string as it was.
    void ResetDegit(bool nMode);
    int ShowSetDlg() { return 0; }

signals:
    void DblClick();
    void propertyChanged(const QString &name);

private:
    quint32 m_base = 0x969696, m_lit = 0x72D2F8, m_back = 0x808080;
    qint16 m_fill = 0, m_zero = 0, m_shift = 0, m_keta = 4, m_size = 0, m_style = 0;
    // Starts as a number, but ResetDegit() leaves a string, so readers must handle both.
    QVariant m_value = QVariant::fromValue<qint16>(0);
    bool m_userSet = true;
};
