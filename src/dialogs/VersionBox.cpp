/*
 * Shows text in a modal box, or hands the same arguments to an installed handler and opens no
 * window. The handler sits in one function-local static, which the setter overwrites and each call
 * reads afresh.
 */
#include "dialogs/VersionBox.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

std::function<void(QWidget *, qint32, const QString &)> &handler()
{
    // Built on first use, so setting it during another file's static initialisation still works.
    static std::function<void(QWidget *, qint32, const QString &)> h;
    return h;
}

} // namespace

void setCall_dlg110Handler(std::function<void(QWidget *, qint32, const QString &)> h)
{
    handler() = std::move(h);
}

void Call_dlg110(QWidget *owner, qint32 kind, const QString &text)
{
    // An empty function tests false, so setting an empty one brings the box back.
    if (handler()) {
        handler()(owner, kind, text);
        return;
    }
    QDialog box(owner);
    box.setWindowTitle(QStringLiteral("バージョン情報"));
    box.setWindowFlags(
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(&box);
    // replace() edits in place, so it works on a copy of the const text.
    auto *label
        = new QLabel(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), &box);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(label);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    layout->addWidget(buttons);
    box.exec();
}
