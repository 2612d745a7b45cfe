// The DAW track list: indices across tracks, returns and master, the empty record past the end, resizing that keeps
// records, the master's fixed name and kind, and the two queries over the lists.

#include "OV/dawcontrol/Tracks.h"

#include <gtest/gtest.h>

namespace OV::dawcontrol {
namespace {

// Builds small track lists and checks them by index, by address and by comparing whole records.
// mixerOf() labels each record with its index at that moment: four tracks, three returns and a
// master get "0" to "7", the master being "7". The label stays with its record when indices shift,
// so it shows later which records survived a resize.
Tracks mixerOf(size_t tracks, size_t returns, bool master) {
    Tracks mixer;
    mixer.resizeTracks(tracks);
    mixer.resizeReturns(returns);
    mixer.setMasterPresent(master);
    for (size_t i = 0; i < mixer.size(); ++i) {
        mixer.at(i).label = std::to_string(i);
    }
    return mixer;
}

TEST(Tracks, ANewRecordIsAnEmptyStrip) {
    const Track track;
    EXPECT_EQ(track.kind, Track::kNoChannel);
    EXPECT_TRUE(track.label.empty() && track.name.empty() && track.volumeText.empty() && track.panText.empty());
    EXPECT_EQ(track.volume, 0.0f);
    EXPECT_FALSE(track.armed || track.muted || track.mutedBySolo || track.soloed || track.selected);
    EXPECT_TRUE(track.clipSlots.empty());
    const ClipSlot slot;
    EXPECT_EQ(slot.state, 5);
    EXPECT_EQ(slot.colour, 0);
    EXPECT_FALSE(slot.clipFlags[0] || slot.clipFlags[1]);
}

TEST(Tracks, IndicesRunThroughTracksThenReturnsThenTheMaster) {
    Tracks mixer = mixerOf(3, 2, true);
    ASSERT_EQ(mixer.size(), 6u);
    // Comparing addresses shows that at() gives the stored record itself and not a copy. Three
    // tracks take indices 0 to 2, two returns 3 and 4, and the master 5.
    EXPECT_EQ(&mixer.at(3), &mixer.returns()[0]) << "index 3 is the first return";
    EXPECT_EQ(&mixer.at(2), &mixer.tracks()[2]);
    EXPECT_EQ(mixer.at(5).name, "Master");
    EXPECT_EQ(mixer.at(5).kind, Track::kMaster);
    EXPECT_EQ(mixer.at(5).label, "5");
}

TEST(Tracks, PastTheEndIsTheSharedEmptyRecordAndAStrayWriteLeavesItEmpty) {
    Tracks mixer = mixerOf(1, 0, true);
    const Tracks& reading = mixer;
    EXPECT_EQ(&reading.at(mixer.size()), &Tracks::emptyTrack());
    EXPECT_EQ(&reading.at(1000), &Tracks::emptyTrack());
    EXPECT_EQ(reading.at(2), Track{});

    // Writable access past the end must give a record too, but the write may not reach the shared
    // one that readers get.
    mixer.at(mixer.size()).name = "written past the end";
    EXPECT_EQ(Tracks::emptyTrack(), Track{});
    EXPECT_EQ(mixer.at(mixer.size()), Track{}) << "the next stray access starts empty again";
    EXPECT_EQ(mixer, mixerOf(1, 0, true)) << "the list itself is unchanged";
}

TEST(Tracks, ResizingKeepsTheFirstRecordsAndTheMasterIsRenamedOnEveryCall) {
    Tracks mixer = mixerOf(4, 3, true);
    mixer.at(1).name = "Bass";
    mixer.at(1).soloed = true;
    mixer.at(mixer.size() - 1).name = "renamed";
    // From 4 + 3 + 1 records, 2 + 1 + 1 remain. The first return moves from index 4 to 2 and the
    // master from 7 to 3, each with its old label.
    mixer.resizeTracks(2);
    mixer.resizeReturns(1);
    ASSERT_EQ(mixer.size(), 4u);
    EXPECT_EQ(mixer.at(1).name, "Bass");
    EXPECT_TRUE(mixer.at(1).soloed);
    EXPECT_EQ(mixer.at(2).label, "4") << "the first return stays";
    mixer.setMasterPresent(true);
    EXPECT_EQ(mixer.at(3).name, "Master");
    EXPECT_EQ(mixer.at(3).label, "7") << "an existing master keeps its other fields";
    mixer.setMasterPresent(false);
    EXPECT_EQ(mixer.size(), 3u);
    // The new track takes index 2 and pushes the remaining return to 3.
    mixer.resizeTracks(3);
    EXPECT_EQ(mixer.at(2), Track{}) << "a grown list gets new records";
}

TEST(Tracks, AnySoloedLooksAtTracksAndReturnsButNotTheMaster) {
    Tracks mixer = mixerOf(2, 1, true);
    // Index 3 is the master, behind two tracks and one return.
    mixer.at(3).soloed = true;
    EXPECT_FALSE(mixer.anySoloed());
    mixer.at(2).soloed = true;
    EXPECT_TRUE(mixer.anySoloed());
    // Cleared first, so that the next result comes from the track alone.
    mixer.at(2).soloed = false;
    mixer.at(0).soloed = true;
    EXPECT_TRUE(mixer.anySoloed());
}

TEST(Tracks, MaxSlotCountIsTheLongestTracksSlotListAndResetStartsOver) {
    Tracks mixer = mixerOf(0, 1, true);
    // Nine slots are more than any track gets below, so counting returns would change both
    // results.
    mixer.returns()[0].clipSlots.resize(9);
    EXPECT_EQ(mixer.maxSlotCount(), 0u) << "no tracks; returns do not count";
    mixer.resizeTracks(3);
    mixer.at(0).clipSlots.resize(2);
    mixer.at(2).clipSlots.resize(5);
    EXPECT_EQ(mixer.maxSlotCount(), 5u);
    // Eight fresh tracks replace everything; the return and the master are gone.
    mixer.reset(8);
    EXPECT_EQ(mixer.size(), 8u);
    EXPECT_FALSE(mixer.hasMaster());
    EXPECT_TRUE(mixer.returns().empty());
    EXPECT_EQ(mixer.at(7), Track{});
}

} // namespace
} // namespace OV::dawcontrol
