#pragma once

#include "speech/SpeechVoice.h"

#include <QDialog>
#include <QStringList>

class SpeechEngine;
class QComboBox;
class QPushButton;
class QSlider;

// The speech engine's own settings dialog: speed, pitch, volume and, when
// the voice has variants, the variant, with a button that speaks a sample
// sentence as the settings stand.
class SpeechSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    SpeechSettingsDialog(QWidget *owner, const QString &title, const SpeechVoice &voice,
        const QStringList &variants);

    // The settings as the controls stand.
    SpeechVoice voice() const;

    static QString sampleSentence();
    // Opens the dialog on the engine's voice, modal to the owner, speaking
    // its samples; OK keeps the new settings. Nothing opens when the engine
    // has no voice to adjust. False when the settings could not be saved.
    static bool adjust(QWidget *owner, const QString &title, SpeechEngine &engine);

    QSlider *rateSlider = nullptr;
    QSlider *pitchSlider = nullptr;
    QSlider *volumeSlider = nullptr;
    QComboBox *variantBox = nullptr; // null when the voice has no variants
    QPushButton *sampleButton = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

signals:
    void sampleRequested(const SpeechVoice &voice);
};
