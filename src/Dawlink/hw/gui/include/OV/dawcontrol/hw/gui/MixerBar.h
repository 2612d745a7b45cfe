#pragma once

// One channel strip of the V-OZ2's mixer page: a header with the track's short label, mute, solo and record-arm
// indicators and its long name; a separator; and a control area with the pan strip and arrow, the headroom text,
// a level scale, two level meters, the volume strip and arrow, and the value text. update fills it from one track;
// the page's attributes on the strip pick its look in the sheet "HW/PageMixer.txt".

#include "OV/QWL/Bar.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::QWL {
class Label;
class LevelMeter;
} // namespace OV::QWL

namespace OV::dawcontrol {
struct Track;
}

namespace OV::dawcontrol::hw::gui {

class MultilineTextEdit;

// The DAW kinds of the mixer pages.
inline constexpr std::int32_t kDawCubase = 1;
inline constexpr std::int32_t kDawLive = 2;
inline constexpr std::int32_t kDawLogic = 3;
inline constexpr std::int32_t kDawLiveGeneric = 4;

class MixerBar : public QWL::Bar {
public:
    MixerBar();
    ~MixerBar() override;

    static GP::InternedString classSymbol();
    GP::InternedString getTypeName() const override { return classSymbol(); }

    // Texts, meter targets, volume strip and arrow, pan strip and arrow and the value text of the track, for the DAW
    // kind and the encoders' focus (0 volume, else pan).
    void update(const Track& track, std::int32_t dawKind, std::int32_t focus);
    // Whether the volume or the pan container has another size now than the last update placed the strips and
    // arrows in (a row is filled while its list lays out, before the row's own layout has sized it); false for a
    // strip no update placed.
    bool placedForOtherSizes() const;

    std::shared_ptr<QWL::Bar> header;
    std::shared_ptr<QWL::Bar> controlBar;
    std::shared_ptr<QWL::Label> nameShort;
    std::shared_ptr<MultilineTextEdit> nameLong;
    std::shared_ptr<QWL::Label> mute;
    std::shared_ptr<QWL::Label> solo;
    std::shared_ptr<QWL::Label> recArm;
    std::shared_ptr<QWL::Label> separator;
    std::shared_ptr<QWL::Label> value;
    std::shared_ptr<QWL::Label> headRoom;
    std::shared_ptr<QWL::LevelMeter> leftMeter;
    std::shared_ptr<QWL::LevelMeter> rightMeter;
    std::shared_ptr<QWL::Label> volumeArrow;
    std::shared_ptr<QWL::Label> panArrow;
    std::shared_ptr<QWL::Bar> volumeStripSpacer;
    std::shared_ptr<QWL::Bar> panStrip;
    std::shared_ptr<QWL::Bar> volumeStripContainer;
    std::shared_ptr<QWL::Bar> panStripContainer;

private:
    std::int32_t m_placedVolumeHeight = -1;
    std::int32_t m_placedPanWidth = -1;
};

// The value texts of a strip: a volume (0 to 1) of Live in dB, and a pan (-1 to 1).
std::string liveVolumeText(float volume);
std::string panValueText(float pan);

} // namespace OV::dawcontrol::hw::gui
