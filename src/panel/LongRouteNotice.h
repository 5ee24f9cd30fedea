#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// Tells the user, without stopping anything, that the route just set has
// ticket numbers the board has no box for, and offers the two ways to show
// them. It never takes the keyboard from the panel.
class LongRouteNotice : public QWidget
{
    Q_OBJECT
public:
    explicit LongRouteNotice(QWidget *parent = nullptr);

    // Shows `text`, with a button that switches to the model `modelName`.
    void showAdvice(const QString &text, const QString &modelName);
    QString text() const;

    QLabel *message = nullptr;
    QPushButton *cmdModel = nullptr;
    QPushButton *cmdPages = nullptr;
    QPushButton *cmdClose = nullptr;

signals:
    void modelChosen();
    void pagesChosen();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
