#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <functional>
#include <memory>

class KirevoApp;
class QSaveFile;

// The settings file: read once at the end of start-up and written once at
// shutdown. Between the file and the three windows stand the settings
// records; the windows copy their state into them and take it back.
class mdlIniIo
{
public:
    mdlIniIo();
    ~mdlIniIo();

    // Reads the file and applies it to the three windows; a missing file
    // changes nothing. Reading comes first, so a damaged file applies nothing.
    // A file that is not taken in whole is moved aside to a ".damaged" name
    // before anything can write over it.
    void LoadIni(KirevoApp &app);
    // Collects the state of the three windows and writes the file whole:
    // the old file is replaced only once the new one is complete.
    void SaveIni(KirevoApp &app);

    // The colour dialog's custom colours, kept between its showings.
    std::array<quint32, 17> CustColors {};

    // How many kept copies of damaged files one settings file may have.
    static constexpr int MaxKeptFiles = 1000;

    // Test seam: how the file to be written is opened.
    using SaveFileFactory = std::function<std::unique_ptr<QSaveFile>(const QString &path)>;
    void setSaveFileFactory(SaveFileFactory factory);

private:
    // Moves a damaged settings file aside; returns the detail text that says where.
    QString keepDamaged(const QString &path);

    SaveFileFactory m_openSaveFile;
    // A damaged file that could not be moved aside, and so is never replaced.
    QString m_keepInPlace;
};
