/*
 * Lets the user choose the paper for one route's fare table and send it to a preview, a printer or
 * a PDF file. The dialog keeps its own copy of the table, and the two combo boxes hold the choice
 * of paper, which is read from them whenever it is needed. Changing either lays the table out
 * again to show the number of pages. Preview and printing share one printer setup, and the drawing
 * for each of the three ways out is done by FareTablePainter.
 */
#include "print/FareTablePrintDialog.h"

#include "dialogs/MessageBox.h"
#include "platform/WholeFile.h"
#include "print/FareTablePainter.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

FareTablePrintDialog::FareTablePrintDialog(FareTableSource source, QWidget *owner)
    : QDialog(owner)
    , m_source(std::move(source))
{
    setObjectName(QStringLiteral("FareTablePrintDialog"));
    setWindowTitle(QStringLiteral("運賃表を印刷"));

    m_paper = new QComboBox(this);
    m_paper->setObjectName(QStringLiteral("cmbPaper"));
    // The enum value travels as the item's data, so paperSize() depends neither on the item's text
    // nor on its position.
    m_paper->addItem(QStringLiteral("A4"), int(FarePaper::Size::A4));
    m_paper->addItem(QStringLiteral("A3"), int(FarePaper::Size::A3));
    m_orientation = new QComboBox(this);
    m_orientation->setObjectName(QStringLiteral("cmbOrientation"));
    m_orientation->addItem(QStringLiteral("縦"), int(FarePaper::Orientation::Portrait));
    m_orientation->addItem(QStringLiteral("横"), int(FarePaper::Orientation::Landscape));
    m_pages = new QLabel(this);
    m_pages->setObjectName(QStringLiteral("lblPages"));

    // Taken from m_source, because the parameter `source` has already been moved from.
    m_path = new QLineEdit(suggestedPdfPath(m_source), this);
    m_path->setObjectName(QStringLiteral("pdfPath"));
    m_path->setMinimumWidth(320);
    auto *browse = new QPushButton(QStringLiteral("参照…"), this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path);
    pathRow->addWidget(browse);

    auto *form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("系統"), this),
        new QLabel(FareTableLayout::titleText(m_source), this));
    form->addRow(QStringLiteral("用紙(&P)"), m_paper);
    form->addRow(QStringLiteral("向き(&O)"), m_orientation);
    form->addRow(QStringLiteral("ページ数"), m_pages);
    form->addRow(QStringLiteral("PDF ファイル(&F)"), pathRow);

    auto *previewButton = new QPushButton(QStringLiteral("プレビュー…"), this);
    previewButton->setObjectName(QStringLiteral("btnPreview"));
    auto *printButton = new QPushButton(QStringLiteral("印刷…"), this);
    printButton->setObjectName(QStringLiteral("btnPrint"));
    auto *pdfButton = new QPushButton(QStringLiteral("PDF に保存"), this);
    pdfButton->setObjectName(QStringLiteral("btnSavePdf"));
    auto *closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    closeButton->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(previewButton);
    buttons->addWidget(printButton);
    buttons->addWidget(pdfButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // A selection change comes from the mouse, the keys and a reader alike.
    connect(m_paper, &QComboBox::currentIndexChanged, this, &FareTablePrintDialog::showPages);
    connect(m_orientation, &QComboBox::currentIndexChanged, this,
        &FareTablePrintDialog::showPages);
    connect(browse, &QPushButton::clicked, this, &FareTablePrintDialog::browse);
    connect(previewButton, &QPushButton::clicked, this, &FareTablePrintDialog::preview);
    connect(printButton, &QPushButton::clicked, this, &FareTablePrintDialog::print);
    connect(pdfButton, &QPushButton::clicked, this, &FareTablePrintDialog::savePdf);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // The combo boxes chose their first items before the signals were connected, so the number of
    // pages has to be filled in once by hand.
    showPages();
}

FareTablePrintDialog::~FareTablePrintDialog() = default;

FareTablePrintDialog *FareTablePrintDialog::open(FareTableSource source, QWidget *owner)
{
    auto *dialog = new FareTablePrintDialog(std::move(source), owner);
    // Set here and not in the constructor, so a dialog built directly is not deleted on closing.
    // The pointer returned below is valid just until the user closes the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

FarePaper::Size FareTablePrintDialog::paperSize() const
{
    return FarePaper::Size(m_paper->currentData().toInt());
}

FarePaper::Orientation FareTablePrintDialog::orientation() const
{
    return FarePaper::Orientation(m_orientation->currentData().toInt());
}

QString FareTablePrintDialog::pdfPath() const
{
    // A path of nothing but spaces becomes empty here, and savePdf() then asks for a name.
    return m_path->text().trimmed();
}

QString FareTablePrintDialog::suggestedPdfPath(const FareTableSource &source)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be unknown or not exist yet; the home folder takes its place. Route
    // 12 gets a file name ending in 12.pdf.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(QStringLiteral("運賃表_系統%1.pdf").arg(source.routeNo));
}

void FareTablePrintDialog::showPages()
{
    // Runs the complete layout just to count its pages, for the paper chosen in this dialog. If
    // another paper is picked later in the preview or the print dialog, paint() lays the table out
    // anew and the number may differ.
    const FareTableLayout::Layout layout
        = FareTableLayout::layout(m_source, FarePaper::sizeMm(paperSize(), orientation()));
    m_pages->setText(QStringLiteral("%1 ページ").arg(layout.pages.size()));
}

// Called before the preview or print dialog is built, so that it opens with the paper chosen here.
// The margins are zero because the layout keeps its own.
void FareTablePrintDialog::preparePrinter(QPrinter &printer) const
{
    // The layout places everything from the paper's corner.
    printer.setFullPage(true);
    printer.setDocName(FareTableLayout::titleText(m_source));
    printer.setPageLayout(QPageLayout(
        QPageSize(paperSize() == FarePaper::Size::A3 ? QPageSize::A3 : QPageSize::A4),
        orientation() == FarePaper::Orientation::Landscape ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait,
        QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

void FareTablePrintDialog::preview()
{
    // Declared before the dialog that holds a pointer to it, so that it is destroyed after that
    // dialog.
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("FareTablePreview"));
    dialog.setWindowTitle(QStringLiteral("運賃表のプレビュー"));
    // The preview's own page buttons may change the paper; each drawing follows them.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
        [this](QPrinter *target) { FareTablePainter::paint(*target, m_source); });
    // The drawing happens inside this call, whenever the preview asks for it, so m_source is read
    // while the dialog is open.
    dialog.exec();
}

void FareTablePrintDialog::print()
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer);
    // The print dialog writes the user's choices back into `printer`; paint() then reads the paper
    // from there and not from the combo boxes.
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("運賃表を印刷"));
    // Cancelling is no error and ends without a message.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!FareTablePainter::paint(printer, m_source))
        MessageBox::show(this, QStringLiteral("運賃表を印刷できません"), QString(), MessageBox::Ok,
            MessageBox::Warning);
}

void FareTablePrintDialog::savePdf()
{
    const QString path = pdfPath();
    if (path.isEmpty()) {
        MessageBox::show(this, QStringLiteral("PDF ファイルの名前を入れてください"), QString(),
            MessageBox::Ok, MessageBox::Warning);
        return;
    }
    // The PDF is made completely in memory before the file is touched; if that fails,
    // WholeFile::write() is not called and a file already at this path stays as it was.
    const QByteArray bytes = FareTablePainter::pdf(m_source, paperSize(), orientation());
    // Both kinds of failure, making the PDF and writing it, end up in one result, so a single
    // message below serves them and passes on the reason.
    const WholeFile::Result written = bytes.isEmpty()
        ? WholeFile::Result::failure(0, false, QStringLiteral("PDF を作れませんでした"))
        : WholeFile::write(path, bytes, WholeFile::PipeReader::DoNotWait);
    if (!written.ok) {
        MessageBox::show(this,
            QStringLiteral("PDF を保存できません：%1").arg(QDir::toNativeSeparators(path)),
            QString(), MessageBox::Ok, MessageBox::Warning, MessageBox::NoButton, written.reason);
        return;
    }
    // The dialog stays open after saving, so the same table can still be printed or saved on other
    // paper.
    MessageBox::show(this,
        QStringLiteral("PDF に保存しました：%1").arg(QDir::toNativeSeparators(path)), QString(),
        MessageBox::Ok, MessageBox::Information);
}

void FareTablePrintDialog::browse()
{
    // Starts from the path now in the field, including one the user typed.
    QFileDialog dialog(this, QStringLiteral("PDF に保存"), pdfPath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    // Completes a name chosen in this dialog: "fares" becomes "fares.pdf". A name typed straight
    // into the path field is used as typed.
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    // Choosing a file just fills in the field; nothing is written until savePdf() runs. Cancelling
    // leaves the old path.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_path->setText(dialog.selectedFiles().constFirst());
}
