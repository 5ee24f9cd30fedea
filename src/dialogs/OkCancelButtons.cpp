/*
 * Builds a wired button row for a dialog; the caller still has to put the returned box into its
 * layout.
 */
#include "dialogs/OkCancelButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

OkCancelButtons OkCancelButtons::make(QDialog *dialog)
{
    OkCancelButtons row;
    // The dialog owns the box, so the returned pointers must not outlive it.
    row.box = new QDialogButtonBox(dialog);
    row.ok = row.box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    row.cancel = row.box->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    row.ok->setDefault(true);
    QObject::connect(row.box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(row.box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return row;
}
