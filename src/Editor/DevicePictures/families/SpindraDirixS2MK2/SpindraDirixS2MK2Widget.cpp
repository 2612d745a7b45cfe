/*
 * Fills the picture from tables of control names, so the table a name stands in decides the
 * section and group its control goes to. FX and mixer controls join the fixed group, deck controls
 * the deck group, and the middle section gets no deck controls. The constructor styles the panel,
 * builds the navigation, adds the controls and only then finishes the construction.
 */
#include "SpindraDirixS2MK2/SpindraDirixS2MK2Widget.h"

#include "OV/DevicePictures/AssignableWidget.h"
#include "OV/Editor/ControlNames.h"

#include <string_view>

namespace OV {

namespace {

namespace Names = ControlNames::SpindraDirixS2MK2;

constexpr std::uint32_t kLeft = 0;
constexpr std::uint32_t kMiddle = 1;
constexpr std::uint32_t kRight = 2;
constexpr QWL::Size kMainPanelSize{999, 666};

constexpr std::string_view kFxUnit1[] = {
    Names::PotiFx1Dw,   Names::PotiFx1K1,   Names::PotiFx1K2,   Names::PotiFx1K3,
    Names::ButtonFx1On, Names::ButtonFx1B1, Names::ButtonFx1B2, Names::ButtonFx1B3,
};
// Channel A, the middle controls, channel B.
constexpr std::string_view kMixer[] = {
    Names::DialGaintA,          Names::ButtonFx1A,  Names::ButtonFx2A,  Names::PotiEqhiA,   Names::PotiEqmidA,
    Names::PotiEqlowA,          Names::ButtonMcueA, Names::PotiFaderA,  Names::PotiVolume,  Names::ButtonAssignC,
    Names::ButtonAssignD,       Names::DialBrowset, Names::ButtonLoadA, Names::ButtonLoadB, Names::LedchainLevelmeterA,
    Names::LedchainLevelmeterB, Names::PotiXfader,  Names::DialGaintB,  Names::ButtonFx1B,  Names::ButtonFx2B,
    Names::PotiEqhiB,           Names::PotiEqmidB,  Names::PotiEqlowB,  Names::ButtonMcueB, Names::PotiFaderB,
};
constexpr std::string_view kFxUnit2[] = {
    Names::PotiFx2Dw,   Names::PotiFx2K1,   Names::PotiFx2K2,   Names::PotiFx2K3,   Names::ButtonFx2On,
    Names::ButtonFx2B1, Names::ButtonFx2B2, Names::ButtonFx2B3, Names::PotiCuemixK,
};
constexpr std::string_view kDeckA[] = {
    Names::JogwheelJogturnA, Names::ButtonTemporstA, Names::PotiTempofA, Names::DialLoopmtA, Names::ButtonLoopinA,
    Names::ButtonLoopoutA,   Names::DialLoopstA,     Names::ButtonCue1A, Names::ButtonCue2A, Names::ButtonCue3A,
    Names::ButtonCue4A,      Names::ButtonSyncA,     Names::ButtonCueA,  Names::ButtonPlayA,
};
// Holds the same fourteen kinds of control as deck A, but the tempo pair comes last here instead
// of after the jog wheel.
constexpr std::string_view kDeckB[] = {
    Names::JogwheelJogturnB, Names::DialLoopmtB, Names::ButtonLoopinB,   Names::ButtonLoopoutB, Names::DialLoopstB,
    Names::ButtonCue1B,      Names::ButtonCue2B, Names::ButtonCue3B,     Names::ButtonCue4B,    Names::ButtonSyncB,
    Names::ButtonCueB,       Names::ButtonPlayB, Names::ButtonTemporstB, Names::PotiTempofB,
};

// Whether the point (widget coordinates) lies on the button's label: the mixer's FX 2 button of channel B has a box
// that reaches over the FX 1 button beside it, and takes the pointer only where its own label is.
bool isOnLabel(const AssignableWidgetBase& button, const QWL::Point& point) {
    const QWL::Rect label = button.getLabelRect();
    const QWL::Rect own = button.getAbsoluteRect();
    // The point is relative to the button and the label's box is not, so the button's origin is
    // added first. With the button at left 100 and a label from 110 to 130, x = 5 gives 105 and
    // misses, while x = 10 gives 110 and hits.
    const QWL::Point at{point.x + own.left, point.y + own.top};
    // The left and top edges count, the right and bottom ones do not, so a label of zero width or
    // height takes no point.
    return at.x >= label.left && at.x < label.right && at.y >= label.top && at.y < label.bottom;
}

} // namespace

SpindraDirixS2MK2Widget::SpindraDirixS2MK2Widget(Model& model) : SectionStripPicture(model) {
    buildPicture();
    finishConstruction();
}

void SpindraDirixS2MK2Widget::buildPicture() {
    styleMainPanel(kMainPanelSize);
    buildNavigation();
    buildFxAndMixerControls();
    buildDeckControls();
}

void SpindraDirixS2MK2Widget::buildFxAndMixerControls() {
    addControls(kLeft, kFixedGroup, kFxUnit1);
    for (const std::string_view name : kMixer) {
        const auto button = addControl(kMiddle, kFixedGroup, name);
        if (name == Names::ButtonFx2B) {
            // The button keeps this function, so an owning pointer in it would keep the button
            // alive for good. Once the button is gone the test answers false.
            const std::weak_ptr<AssignableWidgetBase> weak = button;
            button->setHitTest([weak](const QWL::Point& point) {
                const auto shown = weak.lock();
                return shown != nullptr && isOnLabel(*shown, point);
            });
        }
    }
    addControls(kRight, kFixedGroup, kFxUnit2);
}

void SpindraDirixS2MK2Widget::buildDeckControls() {
    addPageSelectionMenu();
    addControls(kLeft, kDeckGroup, kDeckA);
    addControls(kRight, kDeckGroup, kDeckB);
}

} // namespace OV
