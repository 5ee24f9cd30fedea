/*
 * Fills the stored value with eights, or blanks it.
 */
#include "display/M_Degit.h"

M_Degit::M_Degit(QWidget *parent) : QWidget(parent) {}

void M_Degit::ResetDegit(bool nMode)
{
    // With m_keta at 4, true stores "8888".
    m_value = nMode ? QVariant(QString(m_keta, QLatin1Char('8'))) : QVariant(QString());
}
