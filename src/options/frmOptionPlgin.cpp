// PLACEHOLDER until the ticket plug-in engine exists: loads nothing.

#include "options/frmOption.h"

int frmOption::SetPlgin(const QString &)
{
    return 0;
}
