#pragma once

#include <QDialog>

class QLineEdit;
class QSpinBox;

// Asks where to save the board as a picture, and how large: a whole scale
// from ×1 to ×8 and a PNG file.
class StillImageDialog : public QDialog
{
    Q_OBJECT
public:
    StillImageDialog(QWidget *owner, const QString &suggestedPath, int scale);

    // Asks for the scale and the file, and writes the board's picture
    // whole; a failure is shown in a message naming the file. Returns the
    // path written, else empty.
    static QString saveBoard(QWidget &board, QWidget *owner);

    int scale() const;
    QString path() const;

private:
    void browse();

    QSpinBox *m_scale = nullptr;
    QLineEdit *m_path = nullptr;
};
