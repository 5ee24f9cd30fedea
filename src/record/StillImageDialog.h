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

    int scale() const;
    QString path() const;

private:
    void browse();

    QSpinBox *m_scale = nullptr;
    QLineEdit *m_path = nullptr;
};
