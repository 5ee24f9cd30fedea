#pragma once

#include "speech/TapeEditModel.h"

#include <QWidget>

#include <functional>
#include <memory>

class MecabTagger;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class SpeechEngine;

// "放送を編集…": a route's announcements as a list of lines (text, step
// flag, sound flag) to add, remove, reorder and listen to, with readings
// given to words as ruby. Saving writes the file whole, in its own layout.
//
// Keys: Ctrl+R gives the selected word a reading, Ctrl+L listens to the
// line, Ctrl+S saves, Alt+↑/Alt+↓ move the line, Escape closes.
class AnnouncementEditor : public QWidget
{
    Q_OBJECT
public:
    // `engine` gives the program's voice at the moment it is wanted; null
    // when there is none.
    explicit AnnouncementEditor(
        std::function<SpeechEngine *()> engine, QWidget *parent = nullptr);
    ~AnnouncementEditor() override;

    // Reads the file (a missing one is a new, empty list); a damaged file
    // is reported and left alone, and false returned.
    bool openFile(const QString &path);
    QString path() const { return m_path; }
    bool save();

    const TapeEditModel &model() const { return m_model; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void showList(int current);
    void showLine(int row);
    void lineEdited();
    void addLine();
    void removeLine();
    void moveLine(int by);
    void listen();
    void startRuby();
    void finishRuby();
    void showTitle();
    int currentRow() const;
    QString rowText(int row) const;

    std::function<SpeechEngine *()> m_engine;
    std::unique_ptr<MecabTagger> m_tagger;
    bool m_taggerTried = false;
    TapeEditModel m_model;
    QString m_path;
    bool m_filling = false;
    qsizetype m_rubyStart = 0;
    qsizetype m_rubyLength = 0;

    QListWidget *m_list = nullptr;
    QLineEdit *m_text = nullptr;
    QSpinBox *m_step = nullptr;
    QSpinBox *m_sound = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_listen = nullptr;
    QPushButton *m_ruby = nullptr;
    QWidget *m_rubyRow = nullptr;
    QLabel *m_rubyWord = nullptr;
    QLineEdit *m_rubyReading = nullptr;
    QPushButton *m_rubyOk = nullptr;
    QLabel *m_reading = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};
