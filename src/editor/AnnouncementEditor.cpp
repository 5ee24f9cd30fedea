/*
 * Edits a route's announcement file through a model held in memory: openFile fills the model, the
 * list shows its rows, and the fields below show the current row. A typed change goes from the
 * fields through lineEdited into the model and back to that row's label, while adding, removing
 * and moving change the model first and then rebuild the list. m_filling marks the moments when
 * code, not the user, fills the widgets, so that their signals do not write back. Nothing reaches
 * the disk before save, and closing asks about unsaved changes.
 */
#include "editor/AnnouncementEditor.h"

#include "dialogs/MessageBox.h"
#include "platform/TextExcerpt.h"
#include "platform/WholeFile.h"
#include "speech/MecabTagger.h"
#include "speech/RubyText.h"
#include "speech/SpeechEngine.h"
#include "speech/TapeFile.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace {

const QString Title = QStringLiteral("放送を編集");

// The key given here is text for the tooltip and does nothing by itself; build() registers the
// working shortcuts separately, so a changed key has to be changed in both places.
QPushButton *button(QWidget *parent, const QString &text, const char *name, const QString &key = {})
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        b->setToolTip(QStringLiteral("キー：") + key);
    return b;
}

// The range is that of the qint16 flags in a TapeEntry. A spin box left at its default of 0 to 99
// would clamp a stored -1 to 0 on display, and the casts in lineEdited depend on the value
// fitting.
QSpinBox *flagBox(QWidget *parent, const char *name, const QString &accessibleName)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessibleName);
    box->setRange(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
    return box;
}

} // namespace

AnnouncementEditor::AnnouncementEditor(std::function<SpeechEngine *()> engine, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_engine(std::move(engine))
{
    setObjectName(QStringLiteral("AnnouncementEditor"));
    build();
    // No file is open yet, so row -1 puts the window in its empty state, with the line fields
    // disabled.
    showList(-1);
    showTitle();
}

// Defined here, where MecabTagger is a complete type; the header has just a forward declaration,
// with which the unique_ptr could not delete it.
AnnouncementEditor::~AnnouncementEditor() = default;

void AnnouncementEditor::build()
{
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lines"));
    m_list->setAccessibleName(QStringLiteral("放送の行"));
    body->addWidget(m_list, 1);

    auto *side = new QVBoxLayout;
    m_add = button(this, QStringLiteral("追加"), "add", QStringLiteral("Ctrl+N"));
    m_remove = button(this, QStringLiteral("削除"), "remove", QStringLiteral("Ctrl+Delete"));
    m_up = button(this, QStringLiteral("上へ"), "up", QStringLiteral("Alt+↑"));
    m_down = button(this, QStringLiteral("下へ"), "down", QStringLiteral("Alt+↓"));
    for (QPushButton *b : {m_add, m_remove, m_up, m_down})
        side->addWidget(b);
    side->addStretch(1);
    body->addLayout(side);
    layout->addLayout(body, 1);

    auto *form = new QFormLayout;
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setAccessibleName(QStringLiteral("文"));
    auto *textRow = new QHBoxLayout;
    textRow->addWidget(m_text, 1);
    m_ruby = button(this, QStringLiteral("ルビ…"), "ruby", QStringLiteral("Ctrl+R"));
    // Taking the focus would clear the text field's selection, which is the word.
    m_ruby->setFocusPolicy(Qt::NoFocus);
    textRow->addWidget(m_ruby);
    m_listen = button(this, QStringLiteral("聞く"), "listen", QStringLiteral("Ctrl+L"));
    textRow->addWidget(m_listen);
    form->addRow(QStringLiteral("文："), textRow);

    m_rubyRow = new QWidget(this);
    m_rubyRow->setObjectName(QStringLiteral("rubyRow"));
    auto *rubyLayout = new QHBoxLayout(m_rubyRow);
    rubyLayout->setContentsMargins(0, 0, 0, 0);
    m_rubyWord = new QLabel(m_rubyRow);
    m_rubyWord->setObjectName(QStringLiteral("rubyWord"));
    rubyLayout->addWidget(m_rubyWord);
    m_rubyReading = new QLineEdit(m_rubyRow);
    m_rubyReading->setObjectName(QStringLiteral("rubyReading"));
    m_rubyReading->setAccessibleName(QStringLiteral("読み"));
    rubyLayout->addWidget(m_rubyReading, 1);
    m_rubyOk = button(m_rubyRow, QStringLiteral("つける"), "rubyOk", QStringLiteral("Enter"));
    rubyLayout->addWidget(m_rubyOk);
    m_rubyRow->hide();
    form->addRow(m_rubyRow);

    m_step = flagBox(this, "stepFlag", QStringLiteral("StepFlag"));
    m_step->setToolTip(QStringLiteral("1：この行から送り・戻しすると運賃表示も1つ進む・戻る"));
    form->addRow(QStringLiteral("StepFlag："), m_step);
    m_sound = flagBox(this, "soundFlag", QStringLiteral("SoundFlag"));
    m_sound->setToolTip(QStringLiteral("1〜3：放送前のサウンド「1」〜「3」、ほか：なし"));
    form->addRow(QStringLiteral("SoundFlag："), m_sound);
    m_reading = new QLabel(this);
    m_reading->setObjectName(QStringLiteral("reading"));
    m_reading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_reading->setWordWrap(true);
    form->addRow(QStringLiteral("読み："), m_reading);
    layout->addLayout(form);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_save = button(this, QStringLiteral("保存"), "save", QStringLiteral("Ctrl+S"));
    m_close = button(this, QStringLiteral("閉じる"), "close", QStringLiteral("Esc"));
    bottom->addWidget(m_save);
    bottom->addWidget(m_close);
    layout->addLayout(bottom);

    // The signals are connected after all the widgets exist, because showLine and lineEdited touch
    // most of them.
    connect(m_list, &QListWidget::currentRowChanged, this, &AnnouncementEditor::showLine);
    connect(m_text, &QLineEdit::textChanged, this, &AnnouncementEditor::lineEdited);
    connect(m_step, &QSpinBox::valueChanged, this, &AnnouncementEditor::lineEdited);
    connect(m_sound, &QSpinBox::valueChanged, this, &AnnouncementEditor::lineEdited);
    connect(m_add, &QPushButton::clicked, this, &AnnouncementEditor::addLine);
    connect(m_remove, &QPushButton::clicked, this, &AnnouncementEditor::removeLine);
    connect(m_up, &QPushButton::clicked, this, [this] { moveLine(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveLine(1); });
    connect(m_listen, &QPushButton::clicked, this, &AnnouncementEditor::listen);
    connect(m_ruby, &QPushButton::clicked, this, &AnnouncementEditor::startRuby);
    connect(m_rubyOk, &QPushButton::clicked, this, &AnnouncementEditor::finishRuby);
    connect(m_rubyReading, &QLineEdit::returnPressed, this, &AnnouncementEditor::finishRuby);
    connect(m_save, &QPushButton::clicked, this, &AnnouncementEditor::save);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    // The shortcut clicks the button instead of calling the method, so a disabled button also
    // disables its key. Auto-repeat is off, so holding Ctrl+Delete removes one line, not a run of
    // them. Escape is not registered here, as keyPressEvent gives it two meanings.
    const auto key = [this](const QKeySequence &sequence, QPushButton *target) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, target, &QPushButton::click);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_N), m_add);
    key(QKeySequence(Qt::CTRL | Qt::Key_Delete), m_remove);
    key(QKeySequence(Qt::ALT | Qt::Key_Up), m_up);
    key(QKeySequence(Qt::ALT | Qt::Key_Down), m_down);
    key(QKeySequence(Qt::CTRL | Qt::Key_L), m_listen);
    key(QKeySequence(Qt::CTRL | Qt::Key_R), m_ruby);
    key(QKeySequence(Qt::CTRL | Qt::Key_S), m_save);
    resize(640, 420);
}

bool AnnouncementEditor::openFile(const QString &path)
{
    const QFileInfo info(path);
    // Loading goes into a local model, so a failed load leaves the current lines, path and title
    // as they were.
    TapeEditModel model;
    // exists() follows a link and is false for one whose target is gone. Asking isSymLink() too
    // sends such a link to the error below instead of treating it as a new, empty list.
    if (info.exists() || info.isSymLink()) {
        QFile file(path);
        QString error;
        qsizetype line = 0;
        // The checks run in order and the first failure sets the error. The read asks for one byte
        // more than the limit, so a file that is too long reaches the loader as too long and is
        // not quietly cut to the permitted size.
        if (!info.isFile()) {
            error = QStringLiteral("通常のファイルではありません (not a regular file)");
        } else if (!file.open(QIODevice::ReadOnly)) {
            error = file.errorString();
        } else if (!model.load(file.read(TapeFile::MaxFileBytes + 1), error, line)) {
            // The reader says what is wrong; the file stays as it is.
        }
        if (!error.isEmpty()) {
            const QString place = line > 0 ? QStringLiteral("%1 の %2 行目").arg(path).arg(line) : path;
            MessageBox::show(parentWidget(),
                QStringLiteral("放送用データを読めないので編集できません。\n%1\n%2")
                    .arg(place, TextExcerpt::cut(error)),
                Title, MessageBox::Ok, MessageBox::Warning);
            return false;
        }
    }
    m_model = model;
    m_path = path;
    showList(m_model.size() > 0 ? 0 : -1);
    showTitle();
    return true;
}

// Encodes the whole model before the file is touched, so a line that cannot be encoded leaves the
// disk alone. The model is marked as saved after a successful write and not before; on false it
// still counts as modified, which closeEvent relies on to keep the window open.
bool AnnouncementEditor::save()
{
    QByteArray bytes;
    QString error;
    qsizetype line = 0;
    if (!m_model.encode(bytes, error, line)) {
        MessageBox::show(this,
            QStringLiteral("%1 行目を保存できません。\n%2").arg(line).arg(error), Title,
            MessageBox::Ok, MessageBox::Warning);
        if (line > 0)
            m_list->setCurrentRow(int(line - 1));
        return false;
    }
    const WholeFile::Result written
        = WholeFile::write(m_path, bytes, WholeFile::PipeReader::DoNotWait);
    if (!written.ok) {
        MessageBox::show(this,
            QStringLiteral("放送用データを保存できませんでした。ファイルは元のままです。\n%1\n%2")
                .arg(m_path, written.reason),
            Title, MessageBox::Ok, MessageBox::Warning);
        return false;
    }
    m_model.markSaved();
    showTitle();
    return true;
}

void AnnouncementEditor::closeEvent(QCloseEvent *event)
{
    if (m_model.modified()) {
        const MessageBox::Button answer = MessageBox::show(this,
            QStringLiteral("放送用データは変更されています。保存しますか？"), Title,
            MessageBox::Yes | MessageBox::No | MessageBox::Cancel, MessageBox::Question,
            MessageBox::Yes);
        // save() runs for the answer Yes alone. If it fails, the close is refused, since accepting
        // it would lose the edits.
        if (answer == MessageBox::Cancel || (answer == MessageBox::Yes && !save())) {
            event->ignore();
            return;
        }
        if (answer == MessageBox::No) {
            // What was not saved is dropped, so that opening again shows the file.
            openFile(m_path);
        }
    }
    // The engine is asked for at each use and may be null. Speech that is still running is
    // stopped, because its controls go away with the window.
    if (SpeechEngine *engine = m_engine ? m_engine() : nullptr)
        engine->stop();
    event->accept();
}

void AnnouncementEditor::keyPressEvent(QKeyEvent *event)
{
    // Escape works in two stages: with the reading row open it closes just that row and returns to
    // the text, and otherwise it closes the window. With a modifier held it takes the ordinary
    // path.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_rubyRow->isVisible()) {
            m_rubyRow->hide();
            m_text->setFocus();
        } else {
            close();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

// Row 0 with StepFlag 1 and SoundFlag 2 becomes "1  ［送］［音2］" followed by the plain text; flags
// outside the marked values add nothing. The marks and the text go into one arg() call, so a "%2"
// typed in an announcement is not taken for a placeholder.
QString AnnouncementEditor::rowText(int row) const
{
    const TapeEntry &e = m_model.entry(row);
    QString marks;
    if (e.StepFlag == 1)
        marks += QStringLiteral("［送］");
    if (e.SoundFlag >= 1 && e.SoundFlag <= 3)
        marks += QStringLiteral("［音%1］").arg(e.SoundFlag);
    return QStringLiteral("%1  %2%3").arg(row + 1).arg(marks, RubyText::plain(e.Text));
}

void AnnouncementEditor::showList(int current)
{
    // Clearing and refilling can move the current row, and showLine must not react to those
    // passing states.
    m_filling = true;
    m_list->clear();
    for (int i = 0; i < int(m_model.size()); ++i)
        m_list->addItem(rowText(i));
    m_filling = false;
    m_list->setCurrentRow(current);
    // setCurrentRow emits no signal when the row stays the same, as with -1 on an empty list, so
    // the fields are refreshed explicitly. When the signal does fire, the second call just sets
    // the same values again.
    showLine(current);
}

int AnnouncementEditor::currentRow() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < int(m_model.size()) ? row : -1;
}

// Copies one entry into the fields, or blanks and disables them for a row outside the model. The
// add button is left out of the disabling, so that an empty list can get its first line.
void AnnouncementEditor::showLine(int row)
{
    if (m_filling)
        return;
    const bool has = row >= 0 && row < int(m_model.size());
    // Without the flag, setText would call lineEdited while the spin boxes still held the previous
    // row's flags, and those would be stored in the new row.
    m_filling = true;
    const TapeEntry e = has ? m_model.entry(row) : TapeEntry {};
    m_text->setText(e.Text);
    m_step->setValue(e.StepFlag);
    m_sound->setValue(e.SoundFlag);
    m_filling = false;
    for (QWidget *w : std::initializer_list<QWidget *> {
             m_text, m_step, m_sound, m_remove, m_listen, m_ruby})
        w->setEnabled(has);
    m_up->setEnabled(has && row > 0);
    m_down->setEnabled(has && row + 1 < int(m_model.size()));
    // The remembered word position belongs to the text of the row being left, so a half-finished
    // reading is dropped.
    m_rubyRow->hide();
    m_reading->clear();
}

// Builds the entry from all three fields, whichever of them changed. Just the row's label is
// renewed; going through showList would set the text field again and disturb the cursor while the
// user types.
void AnnouncementEditor::lineEdited()
{
    const int row = currentRow();
    if (m_filling || row < 0)
        return;
    TapeEntry e;
    e.Text = m_text->text();
    e.StepFlag = qint16(m_step->value());
    e.SoundFlag = qint16(m_sound->value());
    m_model.setEntry(row, e);
    if (QListWidgetItem *item = m_list->item(row))
        item->setText(rowText(row));
    // The reading was made from the text before this edit.
    m_reading->clear();
    showTitle();
}

void AnnouncementEditor::addLine()
{
    // The new line goes below the current one: row 2 gives 3. With no current row, -1 + 1 gives 0,
    // the top.
    const int at = currentRow() + 1;
    m_model.insert(at, TapeEntry {});
    showList(at);
    showTitle();
    m_text->setFocus();
}

void AnnouncementEditor::removeLine()
{
    const int row = currentRow();
    if (row < 0)
        return;
    m_model.remove(row);
    // The selection stays at the same position, which now holds the following line. Removing row 4
    // of five leaves four, so row 3 is chosen; removing the sole line gives -1 and the empty
    // state.
    showList(qMin(row, int(m_model.size()) - 1));
    showTitle();
}

void AnnouncementEditor::moveLine(int by)
{
    const int row = currentRow();
    const int to = row + by;
    // The ends are checked here as well as through the buttons' enabled state. The selection then
    // follows the moved line, so repeated presses carry it further.
    if (row < 0 || to < 0 || to >= int(m_model.size()))
        return;
    m_model.move(row, to);
    showList(to);
    showTitle();
}

void AnnouncementEditor::listen()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const QString text = m_model.entry(row).Text;
    // The reading is the one the checking tool prints, from the same analyser.
    if (!m_taggerTried) {
        // Set before the attempt, so a dictionary that cannot be opened is tried once per window
        // and not at each press. A tagger that did open is kept for later lines.
        m_taggerTried = true;
        m_tagger = MecabTagger::open();
    }
    m_reading->setText(m_tagger ? m_tagger->reading(text)
                                : QStringLiteral("（読みを出せません：MeCab の辞書 mecab-ipadic-utf8 がありません）"));
    // The reading is already on screen at this point, so a missing voice costs the sound but not
    // the text.
    SpeechEngine *engine = m_engine ? m_engine() : nullptr;
    if (!engine) {
        m_reading->setText(m_reading->text() + QStringLiteral("\n（音声合成を使えないので声は出ません）"));
        return;
    }
    // Whatever is still being spoken ends first. A refused speak or a status of -1 counts as a
    // failed start and stops the engine again.
    engine->stop();
    if (!engine->speak(text) || engine->status() == -1)
        engine->stop();
}

void AnnouncementEditor::startRuby()
{
    if (currentRow() < 0)
        return;
    if (!m_text->hasSelectedText()) {
        MessageBox::show(this, QStringLiteral("読みをつける語を、文の中で選んでください。"), Title,
            MessageBox::Ok, MessageBox::Information);
        return;
    }
    // The place is stored as numbers, since finishRuby runs after the focus has moved to the
    // reading field.
    m_rubyStart = m_text->selectionStart();
    m_rubyLength = m_text->selectedText().size();
    m_rubyWord->setText(QStringLiteral("「%1」の読み：").arg(m_text->selectedText()));
    m_rubyReading->clear();
    m_rubyRow->show();
    m_rubyReading->setFocus();
}

void AnnouncementEditor::finishRuby()
{
    if (!m_rubyRow->isVisible() || currentRow() < 0)
        return;
    // addRuby works on a copy. If it refuses, the line is unchanged and the row stays open, so the
    // reading can be corrected.
    QString text = m_text->text();
    QString error;
    if (!TapeEditModel::addRuby(text, m_rubyStart, m_rubyLength, m_rubyReading->text(), error)) {
        MessageBox::show(this, error, Title, MessageBox::Ok, MessageBox::Information);
        return;
    }
    m_rubyRow->hide();
    // Setting the text emits textChanged, so lineEdited stores the result in the model; no
    // separate write is needed.
    m_text->setText(text);
    m_text->setFocus();
}

// Called after each change to the model or path, so that the asterisk agrees with the model's
// modified state.
void AnnouncementEditor::showTitle()
{
    const QString name = m_path.isEmpty() ? QString() : QFileInfo(m_path).fileName();
    setWindowTitle(QStringLiteral("%1%2 - %3").arg(m_model.modified() ? QStringLiteral("*") : QString(), name, Title));
}
