#pragma once

#include "platform/WholeFile.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class QSettings;
class QTemporaryDir;

// One of the program's own configuration files in QSettings' INI format,
// read and written as every other file is. It is read only when it is a
// regular file of a sane size, so that a named pipe or a huge file there
// neither hangs nor floods the program: anything else gives the defaults,
// said once on standard error. It is written whole or not at all, so that
// a full disk keeps the old file. The settings work on a private copy in
// the temporary folder; QSettings never opens the user's file itself.
class UserConfigFile
{
public:
    // No file of ours comes near this; a larger one is not ours.
    static constexpr qint64 MaxBytes = 1024 * 1024;

    // Reads the file at `path` into the copy; a missing file is the first
    // run and says nothing.
    explicit UserConfigFile(const QString &path);
    ~UserConfigFile();
    UserConfigFile(const UserConfigFile &) = delete;
    UserConfigFile &operator=(const UserConfigFile &) = delete;

    QSettings &settings() { return *m_settings; }

    // Writes what the settings hold now to `path`, making its folder; a
    // failure leaves the old file as it was.
    WholeFile::Result save();

private:
    QString m_path;
    std::unique_ptr<QTemporaryDir> m_copyFolder;
    std::unique_ptr<QSettings> m_settings;
};
