#pragma once

#include "print/FareTableLayout.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;

// "運賃表を印刷": the paper (A4 or A3, portrait or landscape) for a route's
// fare table, and where it goes: a preview, a printer, or a PDF file.
class FareTablePrintDialog : public QDialog
{
    Q_OBJECT
public:
    FareTablePrintDialog(FareTableSource source, QWidget *owner = nullptr);
    ~FareTablePrintDialog() override;

    // Opens the dialog for the table, without waiting; it goes when closed.
    static FareTablePrintDialog *open(FareTableSource source, QWidget *owner);

    FarePaper::Size paperSize() const;
    FarePaper::Orientation orientation() const;
    // The PDF file "PDF に保存" writes.
    QString pdfPath() const;
    static QString suggestedPdfPath(const FareTableSource &source);

private:
    void showPages();
    void preview();
    void print();
    void savePdf();
    void browse();
    void preparePrinter(QPrinter &printer) const;

    FareTableSource m_source;
    QComboBox *m_paper = nullptr;
    QComboBox *m_orientation = nullptr;
    QLabel *m_pages = nullptr;
    QLineEdit *m_path = nullptr;
};
