#include "app/FontConfigPreload.h"

#include <gtest/gtest.h>

// A preload left without waiting must still end its thread, or the program
// would stop with std::terminate as it leaves main; a second wait must be
// harmless, since the destructor waits again after main's own wait.
TEST(FontConfigPreloadTest, EndsCleanlyWaitedForOnceTwiceOrNotAtAll)
{
    {
        FontConfigPreload dropped;
    }
    FontConfigPreload preload;
    EXPECT_NO_THROW(preload.wait());
    EXPECT_NO_THROW(preload.wait());
}
