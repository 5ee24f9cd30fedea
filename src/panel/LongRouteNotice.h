#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QLabel;
class QPushButton;
class QShortcut;

// Tells the user, without stopping anything, that the route just set has
// ticket numbers the board has no box for, and offers the two ways to show
// them, or fares its boxes cannot show whole, or both. It never takes the
// keyboard from the panel.
class LongRouteNotice : public QWidget
{
    Q_OBJECT
public:
    explicit LongRouteNotice(QWidget *parent = nullptr);

    // Shows `text`, with a button that switches to the model `modelName`,
    // and one that turns four-digit boxes on when `fourDigits`.
    void showAdvice(const QString &text, const QString &modelName, bool fourDigits = false);
    // Shows `text` alone, with nothing to choose but closing it, or four
    // digits when `fourDigits`.
    void showNote(const QString &text, bool fourDigits = false);
    // The window whose fares the notice talks about: it opens clear of it.
    void keepClearOf(QWidget *window) { m_clearOf = window; }
    // Where a window of `size` opens on `screen`: beside `anchor` and clear
    // of every rectangle of `avoid`, or, where none is, over them the least.
    static QPoint placeBeside(
        const QSize &size, const QRect &screen, const QRect &anchor, const QList<QRect> &avoid);
    QString text() const;

    QLabel *message = nullptr;
    QPushButton *cmdModel = nullptr;
    QPushButton *cmdPages = nullptr;
    QPushButton *cmdFourDigits = nullptr;
    QPushButton *cmdClose = nullptr;

signals:
    void modelChosen();
    void pagesChosen();
    void fourDigitsChosen();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Shows `text` beside the panel, with the model and page answers or not.
    void present(const QString &text, bool offers, bool fourDigits);
    // Hides the notice and gives the keyboard back to the panel.
    void answered();

    QPointer<QWidget> m_clearOf;
    QList<QShortcut *> m_keys;
};
