#pragma once

// The 128 x 32 monochrome pages of the A and M keyboards: the instance that the keyboard will control, with a slim
// position indicator, and the generic DAW's mixer line (mute, solo, track name; a parameter's name and value).
// Their owners render them into 128 x 32 pictures and send those to the display.

#include "OV/dawcontrol/hw/gui/QWLPage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace OV::QWL {
class Label;
class Scrollbar;
} // namespace OV::QWL

namespace OV::dawcontrol::hw::gui {

inline constexpr std::int32_t kMonoPageWidth = 128;
inline constexpr std::int32_t kMonoPageHeight = 32;

// One entry of the A/M instance-mode client's instance list: the page shows the first text as the title and the
// second as the detail.
struct MonoInstanceEntry {
    std::uint32_t clientId = 0;
    std::string firstText;
    std::string secondText;
};

// The selected entry's title, or "Instance" without entries.
std::string currentInstanceTitle(const std::vector<MonoInstanceEntry>& entries, std::size_t selectedIndex);
// The selected entry's detail, or "No Instances" without entries.
std::string currentInstanceDetail(const std::vector<MonoInstanceEntry>& entries, std::size_t selectedIndex);
// Title, a blank and detail, for spoken feedback; only asked with entries.
std::string currentInstanceSpeech(const std::vector<MonoInstanceEntry>& entries, std::size_t selectedIndex);

class PageInstanceSelectionMono128x32 final : public QWLPage {
public:
    PageInstanceSelectionMono128x32();
    ~PageInstanceSelectionMono128x32() override;

    // What the owner does on every change of the list: the indicator's range and position, shown only from two
    // entries on, and the two texts.
    void show(const std::vector<MonoInstanceEntry>& entries, std::size_t selectedIndex);

    std::shared_ptr<QWL::Label> titleLabel;
    std::shared_ptr<QWL::Label> listLabel;
    std::shared_ptr<QWL::Scrollbar> listScrollbar;
};

class PageMixerMono128x32 final : public QWLPage {
public:
    PageMixerMono128x32();
    ~PageMixerMono128x32() override;

    // The indicators enabled by the flags, the three texts from the stored strings.
    void applyState();
    // Only when dirty (or full); clears dirty.
    void render(UIA::Picture& picture, GP::Rect& rectangle, bool full) override;

    std::shared_ptr<QWL::Bar> mixerBar;
    std::shared_ptr<QWL::Bar> labelLine;
    std::shared_ptr<QWL::Bar> parameterLine;
    std::shared_ptr<QWL::Label> trackMute;
    std::shared_ptr<QWL::Label> trackSolo;
    std::shared_ptr<QWL::Label> trackName;
    std::shared_ptr<QWL::Label> parameterName;
    std::shared_ptr<QWL::Label> parameterValue;
    bool muted = false;
    bool soloed = false;
    std::string trackNameText;
    std::string parameterNameText;
    std::string parameterValueText;
    bool dirty = true;
};

} // namespace OV::dawcontrol::hw::gui
