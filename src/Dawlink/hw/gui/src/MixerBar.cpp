/*
 * Builds one channel strip as a tree of nested bars, labels and meters, and refills it from a
 * Track. The constructor makes the tree once, after which update() changes texts, meter targets,
 * sizes and positions. The fader and pan graphics are placed in pixels worked out from their
 * containers' current sizes, so update() keeps the sizes it used and placedForOtherSizes() reports
 * when a later layout has changed them. Two free functions turn a volume or pan value into the
 * text of the value field.
 */
#include "OV/dawcontrol/hw/gui/MixerBar.h"

#include "OV/dawcontrol/Tracks.h"
#include "OV/dawcontrol/hw/gui/MultilineTextEdit.h"

#include "OV/QWL/Label.h"
#include "OV/QWL/LevelMeter.h"
#include "OV/QWL/ScrollbarExt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace OV::dawcontrol::hw::gui {

namespace {

// Range given to both meters. update() reads it back as each meter's maximum, so a change here
// needs no second edit there.
constexpr std::uint32_t kMeterSteps = 1000;

// Attaches the bar to its parent before initialising it, and returns it so that a bar created in
// the call itself can be kept and filled.
std::shared_ptr<QWL::Bar> addBar(QWL::Bar& parent, std::shared_ptr<QWL::Bar> bar, const char* id,
                                 std::int32_t direction) {
    parent.addChild(bar, id);
    bar->initBar(direction, nullptr);
    return bar;
}

// Same order as addBar(): attach, then initialise. styleName may be null, as it is for the level
// scale.
void addLabel(QWL::Bar& parent, const std::shared_ptr<QWL::Label>& label, const char* id, const char* text,
              const char* styleName) {
    parent.addChild(label, id);
    label->initLabel(text, styleName);
}

} // namespace

std::string liveVolumeText(float volume) {
    // In single precision, as the DAW's own curve: 0.85 lands on 0 dB exactly.
    const float dB = volume >= 0.36f ? volume * 40.0f - 34.0f : -68.02821f * std::exp(-3.4072418f * volume);
    // At volume 0 the exponential is 1 and dB is -68.02821, just under this limit, so a closed
    // fader reads "-inf". At 0.001 the result is already about -67.8 and prints as a number.
    if (dB <= -68.0f)
        return "-inf";
    // A value such as -0.04 would otherwise print as "-0.0 dB".
    if (dB >= -0.05f && dB <= 0.0f)
        return "0.0";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dB", double(dB));
    return text;
}

std::string panValueText(float pan) {
    if (pan == 0.0f)
        return "C";
    const std::string number = std::to_string(static_cast<int>(pan * 50.0f));
    // Pans too small for a whole step also read as centre: 0.01 becomes 0.5 and is cut to 0. An
    // int has no negative zero, so this one comparison covers both sides.
    if (number == "0")
        return "C";
    return number + (pan >= 0.0f ? " R" : " L");
}

// The string is interned on the first call and kept in the static, so later calls just return the
// same symbol.
GP::InternedString MixerBar::classSymbol() {
    static const GP::InternedString symbol = GP::InternedString::fromString("MixerBar");
    return symbol;
}

// The member widgets exist before the body runs, because the body hands them to their parents.
// Purely structural bars such as headerLeft, meters and volumeBar are locals that are passed
// straight into the tree.
MixerBar::MixerBar()
    : header(std::make_shared<QWL::Bar>()), controlBar(std::make_shared<QWL::Bar>()),
      nameShort(std::make_shared<QWL::Label>()), nameLong(std::make_shared<MultilineTextEdit>()),
      mute(std::make_shared<QWL::Label>()), solo(std::make_shared<QWL::Label>()),
      recArm(std::make_shared<QWL::Label>()), separator(std::make_shared<QWL::Label>()),
      value(std::make_shared<QWL::Label>()), headRoom(std::make_shared<QWL::Label>()),
      leftMeter(std::make_shared<QWL::LevelMeter>()), rightMeter(std::make_shared<QWL::LevelMeter>()),
      volumeArrow(std::make_shared<QWL::Label>()), panArrow(std::make_shared<QWL::Label>()),
      volumeStripSpacer(std::make_shared<QWL::Bar>()), panStrip(std::make_shared<QWL::Bar>()),
      volumeStripContainer(std::make_shared<QWL::Bar>()), panStripContainer(std::make_shared<QWL::Bar>()) {
    initBar(QWL::kDirectionTopToBottom, nullptr);
    addBar(*this, header, "m_header", QWL::kDirectionLeftToRight);

    auto headerLeft = addBar(*header, std::make_shared<QWL::Bar>(), "headerLeft", QWL::kDirectionTopToBottom);
    addLabel(*headerLeft, nameShort, "m_nameShort", "X1", "MixerNameShort");
    addLabel(*headerLeft, mute, "m_mute", "", "MuteLabel");
    addLabel(*headerLeft, solo, "m_solo", "", "SoloLabel");
    addLabel(*headerLeft, recArm, "m_recArm", "", "RecArmLabel");
    auto spacer = std::make_shared<QWL::Label>();
    headerLeft->addChild(spacer, "spacer");
    headerLeft->setFlexChild(spacer.get());

    // Added as the bar's constructor makes it: top to bottom, no style name and no painter.
    auto headerRight = std::make_shared<QWL::Bar>();
    header->addChild(headerRight, "headerRight");
    headerRight->addChild(nameLong, "m_nameLong");
    nameLong->initMultilineTextEdit("MixerNameLong");
    // The long name is shown as a plain text block, so its scrollbar is switched off.
    nameLong->getScrollbar().setActive(false);
    headerRight->setFlexChild(nameLong.get());
    header->setFlexChild(headerRight.get());

    addLabel(*this, separator, "m_separator", "", "MixerSeparator");
    addBar(*this, controlBar, "m_controlBar", QWL::kDirectionTopToBottom);

    auto panBar = addBar(*controlBar, std::make_shared<QWL::Bar>(), "panBar", QWL::kDirectionLeftToRight);
    addBar(*panBar, panStripContainer, "m_panStripContainer", QWL::kDirectionTopToBottom);
    addBar(*panStripContainer, panStrip, "m_panStrip", QWL::kDirectionTopToBottom);
    // update() sets the position and width of this strip itself, growing it left or right from the
    // centre, so it is not left to the bar's arrangement.
    panStrip->setFreePosition(true);
    addLabel(*panBar, panArrow, "m_panArrow", "^", "MixerPanArrow");
    panArrow->setFreePosition(true);

    addLabel(*controlBar, headRoom, "m_headRoom", "", "MixerHeadRoom");

    auto levelBar = addBar(*controlBar, std::make_shared<QWL::Bar>(), "levelBar", QWL::kDirectionLeftToRight);
    addLabel(*levelBar, std::make_shared<QWL::Label>(), "levelScale", " ", nullptr);
    auto meters = addBar(*levelBar, std::make_shared<QWL::Bar>(), "meters", QWL::kDirectionLeftToRight);
    // One loop gives both meters the same range and direction. The pairs copy the shared pointers,
    // which still refer to the member meters.
    for (const auto& [meter, id] : {std::pair{leftMeter, "m_leftMeter"}, std::pair{rightMeter, "m_rightMeter"}}) {
        meters->addChild(meter, id);
        meter->initLevelMeter(QWL::kDirectionBottomToTop, kMeterSteps, true, 0.0f, nullptr);
    }

    auto volumeBar = addBar(*levelBar, std::make_shared<QWL::Bar>(), "volumeBar", QWL::kDirectionTopToBottom);
    addBar(*volumeBar, volumeStripContainer, "m_volumeStripContainer", QWL::kDirectionTopToBottom);
    // The spacer is added before volumeStrip in a top-to-bottom bar, so its height decides where
    // the strip begins. update() therefore moves the fader level by resizing the spacer alone.
    addBar(*volumeStripContainer, volumeStripSpacer, "m_volumeStripSpacer", QWL::kDirectionTopToBottom);
    // At full volume the spacer has to shrink to nothing, which a minimum height above zero would
    // prevent. The minimum width stays as it was.
    volumeStripSpacer->setMinimumSize({volumeStripSpacer->getMinimumSize().width, 0});
    auto volumeStrip =
        addBar(*volumeStripContainer, std::make_shared<QWL::Bar>(), "volumeStrip", QWL::kDirectionTopToBottom);
    volumeStripContainer->setFlexChild(volumeStrip.get());
    addLabel(*volumeBar, volumeArrow, "m_volumeArrow", "<", "MixerVolumeArrow");
    volumeArrow->setFreePosition(true);

    auto valueBar = addBar(*controlBar, std::make_shared<QWL::Bar>(), "valueBar", QWL::kDirectionLeftToRight);
    addLabel(*valueBar, value, "m_value", "0.0", "MixerValue");
    valueBar->setFlexChild(value.get());

    controlBar->setFlexChild(levelBar.get());
    setFlexChild(header.get());
}

MixerBar::~MixerBar() = default;

// Compares the container sizes recorded by the last update() with the present ones.
// PageMixer::afterLayout() asks this to decide whether the strips need filling again.
bool MixerBar::placedForOtherSizes() const {
    if (m_placedVolumeHeight < 0)
        return false; // never placed (an empty strip shows no arrows)
    return m_placedVolumeHeight != volumeStripContainer->getSize().height ||
           m_placedPanWidth != panStripContainer->getSize().width;
}

// Works from the container sizes as they are at the call, so the placement holds until a layout
// changes them. Expects volume in 0..1 and pan in -1..1. A non-zero focus puts the pan, instead of
// the volume, in the value field.
void MixerBar::update(const Track& track, std::int32_t dawKind, std::int32_t focus) {
    nameShort->setText(track.label);
    // The text is replaced and centred again just when the name differs. Centring reads the height
    // of the text, so it has to come after setText().
    if (nameLong->getText() != track.name) {
        nameLong->setText(track.name, false);
        if (nameLong->centerVertically)
            nameLong->centreText();
    }
    // Levels are fractions of the meter's range: with a maximum of 1000, 0.25 gives a target of
    // 250. The target is unsigned, so levels must not be negative.
    leftMeter->targetLevel = static_cast<std::uint32_t>(double(leftMeter->maximum) * track.meterLeft);
    rightMeter->targetLevel = static_cast<std::uint32_t>(double(rightMeter->maximum) * track.meterRight);

    const std::int32_t height = volumeStripContainer->getSize().height;
    m_placedVolumeHeight = height;
    // The part above the fader level: height 200 at volume 0.75 leaves 50 pixels of spacer, and
    // volume 1 leaves none.
    const std::int32_t spacerHeight = height - static_cast<std::int32_t>(height * track.volume);
    volumeStripSpacer->setSize({volumeStripSpacer->getSize().width, spacerHeight});
    volumeStripContainer->requestLayout();
    // Half the arrow's height is taken off so that its middle, not its top, meets the fader level.
    // With no margin, the container at y 10, a spacer of 50 and an arrow 8 high, y becomes 56.
    volumeArrow->setPosition({volumeArrow->getPosition().x, volumeArrow->getOuterMargin().top +
                                                                volumeStripContainer->getPosition().y + spacerHeight -
                                                                volumeArrow->getSize().height / 2});

    m_placedPanWidth = panStripContainer->getSize().width;
    const std::int32_t half = panStripContainer->getSize().width / 2;
    // Signed distance from the centre. With half at 40, pan -0.5 gives -20: the strip starts at
    // 20, is 20 wide, and the arrow goes to 20. Pan 0.5 gives 20: the strip starts at 40 with the
    // same width, and the arrow goes to 60.
    const std::int32_t offset = static_cast<std::int32_t>(half * track.pan);
    panStrip->setPosition({offset < 1 ? half + offset : half, panStrip->getPosition().y});
    panStrip->setSize({std::abs(offset), panStrip->getSize().height});
    panArrow->setPosition({half + offset, panArrow->getPosition().y});

    std::string text;
    // Pan focus wins over the kind of DAW. Otherwise the text comes ready with the track, except
    // for kDawLive, where it is computed from the volume. A kind not listed leaves the field
    // empty.
    if (focus != 0)
        text = panValueText(track.pan);
    else if (dawKind == kDawCubase || dawKind == kDawLogic || dawKind == kDawLiveGeneric)
        text = track.volumeText;
    else if (dawKind == kDawLive)
        text = liveVolumeText(track.volume);
    // The field is resized just when its text changes, and after setText(), since the new size
    // depends on the new text.
    if (text != value->getText()) {
        value->setText(text);
        value->sizeToText();
    }
}

} // namespace OV::dawcontrol::hw::gui
