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

QString GetOsInfo()
{
    const QString name = QString::fromLocal8Bit(systemName().sysname);
    return name.isEmpty() ? QStringLiteral("Linux") : name;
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
