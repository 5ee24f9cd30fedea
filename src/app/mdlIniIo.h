#pragma once

#include "platform/WholeFile.h"

#include <QString>
#include <QtGlobal>

#include <array>

class KirevoApp;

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
    // Who hears of a failure to write: the person at the panel, in a box,
    // or, when the program ends with no one to answer (a termination
    // signal), standard error.
    enum class Report { Box, StandardError };
    // Collects the state of the three windows and writes the file whole:
    // the old file is replaced only once every byte of the new one is on
    // the disk; a failure keeps it as it was and is reported. False when
    // the file could not be written.
    bool SaveIni(KirevoApp &app, Report report = Report::Box);

    // The colour dialog's custom colours, kept between its showings.
    std::array<quint32, 17> CustColors {};

    // How many kept copies of damaged files one settings file may have.
    static constexpr int MaxKeptFiles = 1000;

    // Test seam: how the file to be written is opened; none is a QSaveFile.
    using SaveFileFactory = WholeFile::SaveFileFactory;
    void setSaveFileFactory(SaveFileFactory factory);

private:
    // Moves a damaged settings file aside; returns the detail text that says where.
    QString keepDamaged(const QString &path);

    SaveFileFactory m_openSaveFile;
    // A damaged file that could not be moved aside, and so is never replaced.
    QString m_keepInPlace;
};
