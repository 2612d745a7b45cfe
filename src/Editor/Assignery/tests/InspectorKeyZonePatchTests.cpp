// The inspector's name line as the main window paints it at scale 1 while the keyboard's key zone is selected on the
// "Assign" tab: "Key Zone" in the inspector's own sheet and fonts. The picture of that line is the patch the keyboard's
// end-to-end run looks for in its screenshot after clicking a zone (unit_picture_end_to_end.py), so the run proves
// what the inspector shows without a keyword of its own. OV_UPDATE_GOLDEN=1 writes the patch anew.

#include "EditorTestSupport.h"

#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/Inspector/MidiAssignmentPanel.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/PlenaraDirixModels.h"
#include "OV/QWL/Label.h"
#include "OV/TestSupport/GoldenPngSupport.h"
#include "OV/UIA/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace OV::AssigneryTesting {
namespace {

TEST(InspectorKeyZonePatch, TheSelectedKeyZoneIsNamedInTheInspectorAsTheGoldenPatchShows) {
    EditorWorld world;
    EditorStart start;
    ASSERT_TRUE(start.started());
    AssigneryWindow* window = start.app().mainWindow();
    ASSERT_NE(window, nullptr);
    MainWidget* widget = window->mainWidget();
    ASSERT_NE(widget, nullptr);
    start.app().onServiceStatus(true);
    if (widget->errorOverlay)
        widget->hideErrorOverlay();
    ControllerManager* manager = AssigneryApp::controllerManager();
    const int index = manager->indexOfDisplayName("Plenara Dirix S");
    ASSERT_GE(index, 0);
    widget->selectControllerByIndex(index);
    auto* keyboard = dynamic_cast<PlenaraDirixModelBase*>(manager->getSelectedModel());
    ASSERT_NE(keyboard, nullptr);
    widget->showAssignTab();
    keyboard->setSelectedKeyZones({0});
    for (int pass = 0; pass < 3; ++pass) {
        GP::Region dirty;
        window->update(dirty);
    }
    window->updateAndRepaint();
    const QWL::Label& name = widget->midiAssignmentPanel->getControlName();
    ASSERT_EQ(name.getText(), "Key Zone");
    ASSERT_TRUE(name.isVisible());

    const UIA::Picture& painted = window->getCanvas().getPicture();
    const QWL::Rect place = name.getAbsoluteRect();
    ASSERT_FALSE(place.isEmpty());
    ASSERT_GE(place.left, 0);
    ASSERT_GE(place.top, 0);
    ASSERT_LE(place.right, painted.width());
    ASSERT_LE(place.bottom, painted.height());
    const std::int32_t width = place.right - place.left;
    UIA::Picture patch;
    ASSERT_TRUE(patch.setSize(width, place.bottom - place.top, true));
    for (std::int32_t row = place.top; row < place.bottom; ++row) {
        const std::uint32_t* from =
            painted.pixels() + std::size_t(row) * std::size_t(painted.width()) + std::size_t(place.left);
        std::copy(from, from + width, patch.pixels() + std::size_t(row - place.top) * std::size_t(width));
    }
    QWL::Testing::expectGoldenPng(patch, "inspector-key-zone.png");
}

} // namespace
} // namespace OV::AssigneryTesting
