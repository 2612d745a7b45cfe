// The Brakka Controller in the editor's main window, headless: picked in the device menu's list, the window shows
// the family's own picture under its panel id, sized by the family's sheet, and a click on a pad selects the pad
// with its pressure, as the inspector's selection shows.

#include "EditorTestSupport.h"

#include "OV/Assignery/AssigneryWindow.h"
#include "OV/Assignery/MainWidget.h"
#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/ControllerManager.h"
#include "OV/Editor/Model.h"
#include "OV/GP/Region.h"
#include "OV/QWL/Stack.h"
#include "OV/UIA/WindowEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace BrakkaEditorTesting {

using namespace AssigneryTesting;

void settleWindow(AssigneryWindow& window) {
    GP::Region dirty;
    window.update(dirty);
}

void clickWindowAt(AssigneryWindow& window, QWL::Point at) {
    settleWindow(window);
    UIA::MouseEventData move{at.x, at.y, 0, 0, 0};
    window.onEvent(UIA::kPointerMoveEventCode, &move);
    UIA::MouseEventData press{at.x, at.y, 0, 1, UIA::kMousePress};
    window.onEvent(UIA::kPointerButtonEventCode, &press);
    UIA::MouseEventData release{at.x, at.y, 0, 1, UIA::kMouseRelease};
    window.onEvent(UIA::kPointerButtonEventCode, &release);
    settleWindow(window);
}

TEST(BrakkaPictureInEditor, PickedItShowsItsOwnPictureAndAPadClickSelectsThePad) {
    EditorWorld world;
    EditorStart start;
    ASSERT_TRUE(start.started());
    AssigneryWindow& window = *start.app().mainWindow();
    MainWidget& widget = *window.mainWidget();
    start.app().onServiceStatus(true);
    if (widget.isErrorOverlayShown())
        widget.hideErrorOverlay();
    ControllerManager& manager = *AssigneryApp::controllerManager();
    const int index = manager.indexOfDisplayName("Brakka Controller");
    ASSERT_GE(index, 0);
    widget.selectControllerByIndex(index);
    settleWindow(window);
    settleWindow(window);

    ControllerWidget* picture = widget.shownControllerWidget();
    ASSERT_NE(picture, nullptr) << "the family's own picture is shown";
    EXPECT_EQ(picture->getId().view(), "BrakkaControllerPanel");
    EXPECT_EQ(picture->getSize(), (QWL::Size{641, 575})) << "sized by the family's sheet";

    const auto pad = picture->findAssignableWidget("Pad5");
    ASSERT_NE(pad, nullptr);
    const QWL::Rect face = pad->getChildren().front()->getAbsoluteRect();
    clickWindowAt(window, {(face.left + face.right) / 2, (face.top + face.bottom) / 2});
    Model& model = *manager.getSelectedModel();
    ASSERT_EQ(model.getSelectionCount(), 1u);
    EXPECT_EQ(model.getSelectedAssignment(0, 0)->id, "Pad5");
    ASSERT_NE(model.getSelectedAssignment(0, 1), nullptr);
    EXPECT_EQ(model.getSelectedAssignment(0, 1)->id, "Pressure5");
}

} // namespace BrakkaEditorTesting
} // namespace OV
