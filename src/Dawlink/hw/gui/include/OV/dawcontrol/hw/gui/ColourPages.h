#pragma once

// The V-OZ2's colour display pages: widget-backed pages of 960 x 272 whose left half goes to the left display and
// whose right half to the right one. Each builds its tree under the root's child "Page" and takes its look from its
// style sheet. The hooks run on the page framework's worker and change widgets under the widget library's lock.
//
//   QWLServerPage          an empty two-screen frame, shown while an application owns the keyboard
//   PageHardwareSetup      the keyboard's set-up page ("SETUP"): velocity curve, display brightness, firmware, serial
//   PageMidiControl        the MIDI-mode page: eight buttons and encoders named by the MIDI-mapping client
//   PageInstanceSelection  lives in PageInstanceSelection.h

#include "ov/pic/QWLPage.h"

#include <memory>
#include <string>

namespace OV::QWL {
class Bar;
}

namespace OV::dawcontrol::hw::gui {

class Page;

// The frame's geometry: two 480 x 272 displays side by side.
inline constexpr std::int32_t kColourPageWidth = 960;
inline constexpr std::int32_t kColourPageHeight = 272;

// The hooks a colour page does not use, doing nothing. The widget library styles every pane by one main sheet, and
// the pages of one keyboard live side by side: a page makes its own sheet the main one again before it lays out and
// paints, so that a page built later does not restyle it.
class ColourPage : public ov::pic::QWLPage {
public:
    ColourPage(GP::InternedString id, const std::string& styleSheet);

    void render(UIA::Picture& picture, GP::Rect& rectangle, bool fullRedraw) override;
    void refreshStyle() override;

    void parameterAdded(const ov::pic::Parameter&) override {}
    void parameterChanged(GP::InternedString, std::int64_t) override {}
    void parameterChanged(GP::InternedString, double, bool) override {}
    void textAdded(GP::InternedString key, const std::string& text) override { textChanged(key, text); }
    void textChanged(GP::InternedString, const std::string&) override {}

protected:
    // Adds the content under the root as "Page": horizontal, empty style name.
    void addContent(const std::shared_ptr<QWL::Bar>& content);

private:
    void useOwnStyleSheet();

    std::string m_styleSheet;
};

class QWLServerPage final : public ColourPage {
public:
    explicit QWLServerPage(GP::InternedString id);
    ~QWLServerPage() override;

    std::shared_ptr<QWL::Bar> pageBar;
    std::shared_ptr<QWL::Bar> leftBar;
    std::shared_ptr<QWL::Bar> rightBar;
};

class PageHardwareSetup final : public ColourPage {
public:
    explicit PageHardwareSetup(GP::InternedString id);
    ~PageHardwareSetup() override;

    // "display-brightness" and "velocity-curve" name their encoders, then show their values.
    void parameterAdded(const ov::pic::Parameter& parameter) override;
    // The brightness in decimal; the velocity curve by its name (std::out_of_range outside 0 to 6).
    void parameterChanged(GP::InternedString id, std::int64_t value) override;
    // "device-firmware-version" and "device-serial-number" into the info fields.
    void textChanged(GP::InternedString key, const std::string& text) override;

    std::shared_ptr<gui::Page> page;
};

class PageMidiControl final : public ColourPage {
public:
    explicit PageMidiControl(GP::InternedString id);
    ~PageMidiControl() override;

    // "screen-button<N>" names button N (hidden without a name), "screen-encoder<N>" names encoder N,
    // "screen-encoder-page" gives the last encoder its page count; then each shows its value.
    void parameterAdded(const ov::pic::Parameter& parameter) override;
    void parameterChanged(GP::InternedString id, std::int64_t value) override;
    // "infobar-left-text", "infobar-right-text" and "octave_info" into the info fields.
    void textChanged(GP::InternedString key, const std::string& text) override;

    std::shared_ptr<gui::Page> page;
};

struct ParameterHelper {
    // The number at the end of an id made of the prefix and decimal digits, when it is at most the maximum; false
    // for another id or a larger number. A number too large to convert is logged ("Error in
    // ParameterHelper::getIndexFromId(): ...") and gives false.
    static bool getIndexFromId(std::size_t& index, const std::string& prefix, GP::InternedString id,
                               std::size_t maximum);
};

// ParameterHelper::getIndexFromId.
bool indexFromId(std::size_t& index, const std::string& prefix, GP::InternedString id, std::size_t maximum);

} // namespace OV::dawcontrol::hw::gui
