/*
 * Builds a modal dialog whose sliders and optional variant list start from a given voice, and runs
 * it against a speech engine. The constructor fills the controls, and voice() reads them back, so
 * the controls themselves hold the state being edited. adjust() ties the two sides together: a
 * sample request speaks the trial settings through the engine, and only an accepted dialog hands
 * its settings over to be kept.
 */
#include "speech/SpeechSettingsDialog.h"
#include "dialogs/OkCancelButtons.h"
#include "speech/SpeechEngine.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QSlider *makeSlider(int min, int max, int value, const QString &name)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(min, max);
    slider->setValue(value);
    // A tenth of the range per page step; a range under 10, say 5, would divide to 0 and leave
    // paging without effect, hence the floor of 1.
    slider->setPageStep(std::max(1, (max - min) / 10));
    slider->setAccessibleName(name);
    slider->setMinimumWidth(220);
    return slider;
}

} // namespace

SpeechSettingsDialog::SpeechSettingsDialog(
    QWidget *owner, const QString &title, const SpeechVoice &voice, const QStringList &variants)
    : QDialog(owner)
{
    setWindowTitle(title);
    setModal(true);
    const SpeechVoice v = voice.clamped();

    auto *form = new QFormLayout;
    rateSlider
        = makeSlider(SpeechVoice::MinRate, SpeechVoice::MaxRate, v.rate, QStringLiteral("速さ"));
    pitchSlider
        = makeSlider(SpeechVoice::MinPitch, SpeechVoice::MaxPitch, v.pitch, QStringLiteral("高さ"));
    volumeSlider = makeSlider(
        SpeechVoice::MinVolume, SpeechVoice::MaxVolume, v.volume, QStringLiteral("音量"));
    const auto addRow = [this, form](const QString &caption, QWidget *field) {
        // The & in a caption makes Alt with that letter move the focus to the buddy, so the
        // letters of the rows and of the sample button must differ.
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addRow(QStringLiteral("速さ(&S)"), rateSlider);
    addRow(QStringLiteral("高さ(&P)"), pitchSlider);
    addRow(QStringLiteral("音量(&V)"), volumeSlider);
    if (!variants.isEmpty()) {
        variantBox = new QComboBox(this);
        variantBox->setAccessibleName(QStringLiteral("声"));
        variantBox->addItem(QStringLiteral("標準"), QString());
        for (const QString &name : variants)
            variantBox->addItem(name, name);
        // A variant that is not in the list gives -1 and falls back to the first entry, whose data
        // is an empty name; accepting the dialog then keeps that empty name.
        const int at = variantBox->findData(v.variant);
        variantBox->setCurrentIndex(at < 0 ? 0 : at);
        addRow(QStringLiteral("声(&O)"), variantBox);
    }

    sampleButton = new QPushButton(QStringLiteral("試しに聞く(&T)"), this);
    // this-> is needed: inside the constructor a bare voice is the parameter, the settings at
    // opening, not the method that reads the controls now.
    connect(
        sampleButton, &QPushButton::clicked, this, [this] { emit sampleRequested(this->voice()); });

    const OkCancelButtons buttons = OkCancelButtons::make(this);
    okButton = buttons.ok;
    cancelButton = buttons.cancel;

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(sampleButton, 0, Qt::AlignLeft);
    layout->addWidget(buttons.box);
}

SpeechVoice SpeechSettingsDialog::voice() const
{
    SpeechVoice v;
    v.rate = rateSlider->value();
    v.pitch = pitchSlider->value();
    v.volume = volumeSlider->value();
    // Without variants the constructor makes no box, so the pointer must be tested here.
    if (variantBox)
        v.variant = variantBox->currentData().toString();
    return v.clamped();
}

QString SpeechSettingsDialog::sampleSentence()
{
    return QStringLiteral("次は、市役所前です。お降りの方はボタンを押してください。");
}

bool SpeechSettingsDialog::adjust(QWidget *owner, const QString &title, SpeechEngine &engine)
{
    AdjustableVoice *voice = engine.adjustableVoice();
    if (!voice)
        return true;
    SpeechSettingsDialog dialog(owner, title, voice->voice(), voice->voiceVariants());
    // The trial goes to speakWith() and not to setVoice(), so listening to samples and then
    // cancelling leaves the saved settings alone.
    QObject::connect(&dialog, &SpeechSettingsDialog::sampleRequested, &dialog,
        [voice](const SpeechVoice &trial) {
            voice->speakWith(SpeechSettingsDialog::sampleSentence(), trial);
        });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The sample must not go on speaking after the dialog is gone.
    engine.stop();
    if (accepted)
        return voice->setVoice(dialog.voice());
    // Cancelling counts as success, since false is kept for settings that could not be saved.
    return true;
}
