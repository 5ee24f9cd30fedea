/*
 * Lets the user save the board as a PNG image at a chosen scale. saveBoard() is the way in: it
 * runs the dialog, draws the board and writes the file. The dialog itself only holds the two
 * entries, and browse() fills in the path.
 */
#include "record/StillImageDialog.h"

#include "board/BoardScale.h"
#include "dialogs/MessageBox.h"
#include "dialogs/OkCancelButtons.h"
#include "record/BoardFrame.h"
#include "record/BoardStill.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

StillImageDialog::StillImageDialog(QWidget *owner, const QString &suggestedPath, int scale)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("StillImageDialog"));
    setWindowTitle(QStringLiteral("画像として保存"));
    m_scale = new QSpinBox(this);
    m_scale->setObjectName(QStringLiteral("scale"));
    m_scale->setRange(BoardScale::MinFactor, BoardScale::MaxFactor);
    m_scale->setPrefix(QStringLiteral("×"));
    // Set after the range, because a spin box pulls a value into the range it has at that moment.
    m_scale->setValue(scale);
    m_path = new QLineEdit(suggestedPath, this);
    m_path->setObjectName(QStringLiteral("path"));
    m_path->setMinimumWidth(320);
    auto *browse = new QPushButton(QStringLiteral("参照…"), this);
    browse->setObjectName(QStringLiteral("browse"));
    connect(browse, &QPushButton::clicked, this, &StillImageDialog::browse);

    // The inner layouts need no parent here; adding them to an outer one hands them over.
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path);
    pathRow->addWidget(browse);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("倍率"), m_scale);
    form->addRow(QStringLiteral("ファイル"), pathRow);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancelButtons::make(this).box);
}

int StillImageDialog::scale() const
{
    return m_scale->value();
}

QString StillImageDialog::path() const
{
    // Blanks alone become an empty path, which saveBoard() treats like a cancelled dialog.
    return m_path->text().trimmed();
}

void StillImageDialog::browse()
{
    QFileDialog dialog(this, windowTitle(), path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PNG (*.png)"));
    // A name chosen here as "board" comes back as "board.png"; the entry field itself adds no
    // suffix.
    dialog.setDefaultSuffix(QStringLiteral("png"));
    // Cancelling leaves the typed path as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_path->setText(dialog.selectedFiles().constFirst());
}

QString StillImageDialog::saveBoard(QWidget &board, QWidget *owner)
{
    StillImageDialog dialog(owner, BoardStill::suggestedPath(QDateTime::currentDateTime()), 2);
    if (dialog.exec() != QDialog::Accepted || dialog.path().isEmpty())
        return {};
    const QString path = dialog.path();
    // The board is drawn only now, so the image shows it as it stands after the dialog closes and
    // not as it was when the dialog opened.
    const WholeFile::Result written
        = BoardStill::write(path, BoardFrame::render(board, dialog.scale()));
    if (!written.ok) {
        MessageBox::show(owner,
            QStringLiteral("画像を保存できません：%1").arg(QDir::toNativeSeparators(path)),
            QString(), MessageBox::Ok, MessageBox::Warning, MessageBox::NoButton, written.reason);
        // The user has seen the reason by now; the caller gets the same empty path as after a
        // cancel.
        return {};
    }
    return path;
}
