#pragma once

#include <QString>

// What the program asks of the operating system about itself: its name, and
// the platform id and major version in the numbering the digit boxes' font
// rule knows (1 is the Windows 9x family, 2 Windows NT; other systems report
// an id of their own).
struct OsVersion
{
    qint32 platformId = 0;
    qint32 majorVersion = 0;
};

// The platform id this system reports: not one of the Windows ids 0 to 2.
constexpr qint32 PlatformIdPosix = 16;

// The running system's name and version, such as "Linux 6.1".
QString GetOsInfo();

// The version of a kernel release text ("6.1.0-18-amd64" gives "6.1");
// empty when the text does not start with a number.
QString osVersionText(const char *release);

// The running system's platform id and major version.
OsVersion GetOsVersion();
