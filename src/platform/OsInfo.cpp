#include "platform/OsInfo.h"

#include <sys/utsname.h>

namespace {

// uname() never fails on Linux, but a zeroed record keeps the answer sane
// if it ever did.
utsname systemName()
{
    utsname info {};
    if (uname(&info) != 0)
        info = utsname {};
    return info;
}

} // namespace

QString osVersionText(const char *release)
{
    // "6.1.0-18-amd64" is version 6.1: the first two numbers of the release.
    QString out;
    int numbers = 0;
    const char *p = release;
    while (p && numbers < 2 && *p >= '0' && *p <= '9') {
        const char *start = p;
        while (*p >= '0' && *p <= '9' && p - start < 9)
            ++p;
        if (!out.isEmpty())
            out += QLatin1Char('.');
        out += QString::fromLatin1(start, p - start);
        ++numbers;
        if (*p != '.')
            break;
        ++p;
    }
    return out;
}

QString GetOsInfo()
{
    const utsname info = systemName();
    QString name = QString::fromLocal8Bit(info.sysname);
    if (name.isEmpty())
        name = QStringLiteral("Linux");
    const QString version = osVersionText(info.release);
    return version.isEmpty() ? name : name + QLatin1Char(' ') + version;
}

OsVersion GetOsVersion()
{
    const utsname info = systemName();
    // The release reads "6.1.0-18-amd64": its leading number is the major version.
    qint32 major = 0;
    for (const char *p = info.release; *p >= '0' && *p <= '9' && major < 100000; ++p)
        major = major * 10 + (*p - '0');
    return {PlatformIdPosix, major};
}
