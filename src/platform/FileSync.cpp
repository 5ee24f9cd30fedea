#include "platform/FileSync.h"

#include <cerrno>

#include <unistd.h>

namespace {

// Set only by tests, before the code under test runs, and read on the
// thread that writes; production never sets it.
std::function<int(int)> &handler()
{
    static std::function<int(int)> h;
    return h;
}

} // namespace

int FileSync::sync(int fd)
{
    if (const auto &h = handler())
        return h(fd);
    int rc = -1;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    return rc;
}

void FileSync::setHandler(std::function<int(int fd)> h)
{
    handler() = std::move(h);
}
