#pragma once

#include <functional>

// Puts a file's bytes on the disk (fsync). Every writer that promises a
// whole file calls this, so that a test can make the disk refuse, as a
// failing or full device does, and see that the failure is reported.
class FileSync
{
public:
    // 0 when the bytes are on the disk, otherwise -1 with errno set.
    static int sync(int fd);

    // Test seam; an empty handler restores the real fsync.
    static void setHandler(std::function<int(int fd)> handler);
};
