/*
 * Exercises the descriptor checks with real eventfds and memfds, both the accepted kinds and the
 * refused ones.
 */
#include "platform/handles/PassedHandles.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

namespace OV::Platform {
namespace {

TEST(PassedHandles, OnlyAnEventfdIsReferencedAsAnEvent) {
    OwnedDescriptor event = createEventDescriptor();
    ASSERT_TRUE(event.isValid());
    SignalEvent signal;
    ASSERT_TRUE(signal.reference(event.get()));
    signal.signal();
    signal.signal();
    // Two signals through the duplicate add up to 2 in the original, which shows that both share
    // one counter.
    EXPECT_EQ(takeEventCount(event.get()), 2u);
    EXPECT_EQ(takeEventCount(event.get()), 0u) << "taken";

    OwnedDescriptor memory = createSharedMemory("notanevent", 16);
    SignalEvent other;
    EXPECT_FALSE(other.reference(memory.get()));
    EXPECT_FALSE(other.reference(-1));
    EXPECT_FALSE(other.isValid());
}

TEST(PassedHandles, ASharedBufferIsMappedOnlyWhenItCannotShrink) {
    OwnedDescriptor sealed = createSharedMemory("sealed", 4096);
    SharedMapping mapping;
    EXPECT_EQ(mapping.map(sealed.get(), 8192), SharedMapping::Result::TooSmall);
    ASSERT_EQ(mapping.map(sealed.get(), 100), SharedMapping::Result::Mapped);
    // Index 99 is the last byte of the 100 mapped, although the file has 4096.
    mapping.bytes()[99] = 7;
    EXPECT_NE(::ftruncate(sealed.get(), 10), 0) << "the seal keeps it from shrinking";

    // Created without MFD_ALLOW_SEALING, so it has no shrink seal; it is large enough, which
    // leaves the seal as the only reason to refuse it.
    OwnedDescriptor open(::memfd_create("unsealed", MFD_CLOEXEC));
    ASSERT_EQ(::ftruncate(open.get(), 4096), 0);
    SharedMapping refused;
    EXPECT_EQ(refused.map(open.get(), 100), SharedMapping::Result::NotSealed);
    OwnedDescriptor event = createEventDescriptor();
    // An eventfd is not a regular file, so it is refused before its size or seals are looked at.
    EXPECT_EQ(refused.map(event.get(), 8), SharedMapping::Result::NotAFile);
    EXPECT_FALSE(refused.isMapped());
}

} // namespace
} // namespace OV::Platform
