#include "core/LockOrder.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace OV::QHL2::SERVER;

TEST(LockOrder, LevelsNestUpwardAndAreRestoredOnRelease) {
    EXPECT_EQ(currentLockLevel(), 0u);
    std::recursive_mutex classMutex;
    std::recursive_mutex tableMutex;
    {
        LeveledLock outer(classMutex, kLockLevelDeviceClass);
        EXPECT_EQ(currentLockLevel(), kLockLevelDeviceClass);
        {
            LeveledLock inner(tableMutex, kLockLevelClientTable);
            LeveledLock again(tableMutex, kLockLevelClientTable); // the table mutex may be taken again
            EXPECT_EQ(currentLockLevel(), kLockLevelClientTable);
        }
        EXPECT_EQ(currentLockLevel(), kLockLevelDeviceClass);
    }
    EXPECT_EQ(currentLockLevel(), 0u);
}
