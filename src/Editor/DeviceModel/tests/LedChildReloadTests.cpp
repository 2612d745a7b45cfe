// A selected control's LED children belong to its template. When the device thread reloads the template file while
// the UI thread reads and sets LED colours of the selection, the selection must not reach into the replaced
// template: every LED-child access is looked up by id under the map handler's lock. Run under AddressSanitizer and
// ThreadSanitizer.

#include "SelectionTestSupport.h"

#include "OV/Editor/BrakkaModels.h"

#include <gtest/gtest.h>

#include <atomic>
#include <span>
#include <thread>

using namespace OV;
using namespace OV::EditorTesting;

namespace {

int32_t firstChildColorOnIndex(const Model& model, const std::string& id) {
    int32_t index = -1;
    model.getMapHandler().readLedChildren(id, [&](std::span<const QHL2::Assignment* const> children) {
        index = children.empty() ? -1 : children.front()->led.colorOnIndex;
    });
    return index;
}

TEST(LedChildReload, TheUiThreadReadsAndSetsColoursWhileTheDeviceThreadReloadsTheTemplate) {
    // Two editors of one device share its template file: the writer saves new LED colour modes, the editor under
    // test reloads them on its device thread.
    BrakkaMK2ModelBase editor;
    BrakkaMK2ModelBase writer;
    QHL2::MapHandler& handler = editor.getMapHandler();
    handler.setInService(true); // reload on every connection report, without the settling pause
    writer.selectControl("Pad1");
    editor.selectControl("Pad1");

    constexpr int kReloads = 30;
    std::atomic<bool> done{false};
    std::atomic<int> reloads{0};
    std::thread device([&] {
        for (int i = 0; i < kReloads; ++i) {
            writer.setSelectedLedColorMode(
                i % 2 == 0 ? QHL2::ILEDProperties::ColorFromChildren : QHL2::ILEDProperties::ColorFromHostValue, 0);
            writer.getMapHandler().saveTemplates();
            handler.onConnectionStateChanged(true);
            reloads.fetch_add(1);
        }
        done.store(true);
    });

    int32_t colour = 0;
    int queries = 0;
    while (!done.load()) {
        const SelectionState<int32_t> mode = editor.getSelectedLedColorModeState(0);
        EXPECT_LE(mode.value, 3);
        editor.setSelectedColorOnIndex(colour);
        colour = (colour + 1) % 16;
        ++queries;
    }
    device.join();
    EXPECT_EQ(reloads.load(), kReloads);
    EXPECT_GT(queries, 0);

    // The application rebuilds the selection when the device reports the new template; it shows the reloaded values.
    editor.restoreSelection();
    EXPECT_EQ(editor.getSelectionCount(), 1u);
    const SelectionState<int32_t> mode = editor.getSelectedLedColorModeState(0);
    EXPECT_EQ(mode.value, QHL2::ILEDProperties::ColorFromHostValue) << "the last mode written";
    EXPECT_EQ(mode.state, 1);
    editor.setSelectedColorOnIndex(11);
    EXPECT_EQ(firstChildColorOnIndex(editor, "Pad1"), 11) << "the colour lands in the reloaded template";
}

} // namespace
