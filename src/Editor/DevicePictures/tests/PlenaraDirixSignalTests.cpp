// The key-zone editor's hold on its model's signals: while the picture lives it listens to the selection, the
// selection's content and the template; once the picture is gone the model's other listeners still hear every signal
// and nothing reaches the freed editor. The test also runs under AddressSanitizer (KeyboardSignalsAddressSanitizer).

#include "PlenaraDirix/PlenaraDirixWidget.h"

#include "OV/Editor/PlenaraDirixControllers.h"

#include <gtest/gtest.h>

#include <memory>

namespace OV {
namespace {

TEST(KeyboardPictureSignals, DestroyingThePictureCutsOnlyTheEditorsOwnConnections) {
    PlenaraDirixController controller(0);
    Model& model = *controller.getModel();
    int selections = 0;
    int contents = 0;
    int templates = 0;
    const GP::ScopedConnection windowSelection = model.selectionChanged.connect([&] { ++selections; });
    const GP::ScopedConnection inspectorSelection = model.selectionChanged.connect([&] { ++selections; });
    const GP::ScopedConnection windowContent =
        model.selectionContentUpdated.connect([&](SelectionContentUpdateScope) { ++contents; });
    const GP::ScopedConnection inspectorContent =
        model.selectionContentUpdated.connect([&](SelectionContentUpdateScope) { ++contents; });
    const GP::ScopedConnection windowTemplate = model.templateChanged.connect([&](bool) { ++templates; });
    const std::size_t selectionSlots = model.selectionChanged.slotCount();
    const std::size_t contentSlots = model.selectionContentUpdated.slotCount();
    const std::size_t templateSlots = model.templateChanged.slotCount();

    auto picture = std::make_shared<PlenaraDirixWidget>(model);
    EXPECT_EQ(model.selectionChanged.slotCount(), selectionSlots + 1);
    EXPECT_EQ(model.selectionContentUpdated.slotCount(), contentSlots + 1);
    EXPECT_EQ(model.templateChanged.slotCount(), templateSlots + 1);
    // Heard by the living editor: it repaints.
    model.selectionContentUpdated(SelectionContentUpdateScope::Templates);
    model.templateChanged(false);
    EXPECT_EQ(contents, 2);
    EXPECT_EQ(templates, 1);

    picture.reset();
    model.selectionChanged();
    model.selectionContentUpdated(SelectionContentUpdateScope::Assignments);
    model.templateChanged(true);
    EXPECT_EQ(selections, 2) << "both selection listeners still run";
    EXPECT_EQ(contents, 4) << "both content listeners still run";
    EXPECT_EQ(templates, 2);
    EXPECT_EQ(model.selectionChanged.slotCount(), selectionSlots) << "the editor's own connections are gone";
    EXPECT_EQ(model.selectionContentUpdated.slotCount(), contentSlots);
    EXPECT_EQ(model.templateChanged.slotCount(), templateSlots);
}

} // namespace
} // namespace OV
