/*
 * Builds device screen pages filled with fixed sample data and either draws them into pictures or
 * describes their widget trees as text. A case name selects a builder, the widget library is
 * started before the page is constructed, and the page then receives its content through the same
 * parameter, text and value calls for every colour case. Each request makes a new page and drops
 * it at the end, so no page state passes from one case to the next. Colour pages are drawn as two
 * halves of 480 x 272, mono pages as one picture.
 */
#include "AgentPageCases.h"

#include "OV/dawcontrol/ClientInstances.h"
#include "OV/dawcontrol/Identifiers.h"
#include "OV/dawcontrol/hw/gui/ColourPages.h"
#include "OV/dawcontrol/hw/gui/DisplayResources.h"
#include "OV/dawcontrol/hw/gui/MixerBar.h"
#include "OV/dawcontrol/hw/gui/MonoPages.h"
#include "OV/dawcontrol/hw/gui/PageInstanceSelection.h"
#include "OV/dawcontrol/hw/gui/PageMixer.h"

#include "ov/pic/Parameter.h"

#include "OV/GP/InternedString.h"
#include "OV/QWL/Bar.h"
#include "OV/QWL/WidgetLibrary.h"
#include "OV/QWL/WidgetTreeText.h"

#include <functional>
#include <map>
#include <memory>

namespace OV::ScreenPages {

namespace {

using namespace OV::dawcontrol;
using hw::gui::PageHardwareSetup;
using hw::gui::PageInstanceSelection;
using hw::gui::PageMidiControl;
using hw::gui::QWLServerPage;

GP::InternedString id(const std::string& text) {
    return GP::InternedString::fromString(text);
}

// Runs before each page is built. Only the initialisation is guarded by the check; the resource
// registration is called every time.
void startLibrary() {
    if (!QWL::isWidgetLibraryInitialised())
        QWL::Init_QWL();
    hw::gui::registerDisplayResources();
}

// Hands the page one parameter whose range starts at 0; callers give the upper end first and the
// current value second, so 6, 3 means 3 out of 0 to 6.
void addParameter(ov::pic::Page& page, const std::string& key, std::int64_t maximum, std::int64_t value,
                  const std::string& name) {
    const ov::pic::Parameter parameter(id(key), 0, maximum, value, name);
    page.parameterAdded(parameter);
}

std::unique_ptr<ov::pic::QWLPage> serverPage() {
    return std::make_unique<QWLServerPage>(kPageServer);
}

std::unique_ptr<ov::pic::QWLPage> setupPage() {
    auto page = std::make_unique<PageHardwareSetup>(kPageSetup);
    addParameter(*page, "velocity-curve", 6, 3, "Curve");
    addParameter(*page, "display-brightness", 100, 80, "Brightness");
    page->textAdded(kDeviceFirmwareVersion, "1.4.2");
    page->textAdded(kDeviceSerialNumber, "VOZ2-0451-2207");
    return page;
}

std::unique_ptr<ov::pic::QWLPage> midiControlPage() {
    auto page = std::make_unique<PageMidiControl>(kPageMidiControl);
    const std::map<unsigned, std::pair<std::string, std::int64_t>> buttons = {
        {0, {"TEMPLATE", 1}}, {1, {"KEYS", 0}}, {4, {"< PREV", 0}}, {5, {"NEXT >", 0}}};
    // All eight buttons are sent, not just those in the map: 2, 3, 6 and 7 arrive with an empty
    // name and value 0.
    for (unsigned n = 0; n < 8; ++n) {
        const auto found = buttons.find(n);
        addParameter(*page, kScreenButtonPrefix + std::to_string(n), 1,
                     found != buttons.end() ? found->second.second : 0,
                     found != buttons.end() ? found->second.first : "");
    }
    // The position in the array is the encoder's number. The last entry is empty on purpose of the
    // loop below, which sends one parameter per entry.
    const std::array<std::pair<const char*, std::int64_t>, 8> encoders = {{{"Cutoff", 96},
                                                                           {"Resonance", 40},
                                                                           {"Attack", 12},
                                                                           {"Release", 70},
                                                                           {"Volume", 100},
                                                                           {"Pan", 64},
                                                                           {"Reverb", 35},
                                                                           {"", 0}}};
    for (unsigned n = 0; n < encoders.size(); ++n)
        addParameter(*page, kScreenEncoderPrefix + std::to_string(n), 127, encoders[n].second, encoders[n].first);
    addParameter(*page, kScreenEncoderPage, 3, 1, "");
    page->textAdded(id(kInfobarLeftText), "Studio Strings");
    page->textAdded(id(kInfobarRightText), "MIDI Channel 1");
    page->textAdded(kOctaveInfo, "Octave +1");
    return page;
}

std::unique_ptr<ov::pic::QWLPage> instancePage(bool withInstances) {
    auto page = std::make_unique<PageInstanceSelection>(kPageInstanceSelection);
    if (withInstances) {
        ClientInstances instances;
        instances.entries = {{11, "Beat", "", 1, 0}, {12, "Grand Piano", "", 2, 0}};
        // Focus and selection name different entries, 12 and 11, so the page gets both states at
        // once on separate instances.
        instances.focusedId = 12;
        instances.selectedId = 11;
        // boost::any keeps its own copy, so the local may go out of scope. Without instances the
        // page gets no value at all, rather than an empty list.
        page->valueAdded(kClientInstances, boost::any(instances));
    }
    return page;
}

// A DAW's mixer of twelve channels: levels, volumes and pans of a song in progress, one channel muted, one soloed,
// one armed, two returns and the master.
Tracks sampleTracks(bool withSolo) {
    struct Row {
        const char* label;
        const char* name;
        float level;
        float volume;
        float pan;
        bool muted;
        bool soloed;
        bool armed;
        std::int32_t kind;
    };
    // The rows include the ends of the ranges: pan at 1 and -1 and just off centre at 0.01, a
    // volume of 0, a silent muted channel and a long name. withSolo changes only the Bass DI row.
    const Row rows[] = {
        {"1", "Kick", 0.82f, 0.85f, 0.0f, false, false, false, 0},
        {"2", "Snare Top", 0.64f, 0.78f, -0.1f, false, false, false, 0},
        {"3", "Hi-Hats", 0.45f, 0.62f, 0.35f, false, false, false, 0},
        {"4", "Bass DI", 0.5f, 0.74f, 0.0f, false, withSolo, true, 0},
        {"5", "Rhodes Left Hand Voicings", 0.38f, 0.55f, -0.5f, false, false, false, 0},
        {"6", "Lead Vocal", 0.7f, 0.81f, 0.0f, false, false, true, 0},
        {"7", "Backing Vox", 0.0f, 0.5f, 0.25f, true, false, false, 0},
        {"8", "Strings", 0.3f, 0.36f, 1.0f, false, false, false, 0},
        {"9", "Pad", 0.2f, 0.0f, -1.0f, false, false, false, 0},
        {"10", "FX Riser", 0.05f, 0.35f, 0.01f, false, false, false, 0},
    };
    Tracks tracks;
    tracks.resizeTracks(std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        Track& track = tracks.tracks()[i];
        const Row& row = rows[i];
        track.label = row.label;
        track.name = row.name;
        track.meterLeft = row.level;
        track.meterRight = row.level * 0.9f;
        track.volume = row.volume;
        // The cast cuts towards zero: 0.62 gives 24.8 - 34 = -9.2 and the text "-9.0", 0.5 gives
        // "-14.0". A volume of exactly 0 gets its own text.
        track.volumeText = row.volume == 0.0f ? "-inf" : std::to_string(int(row.volume * 40 - 34)) + ".0";
        track.pan = row.pan;
        track.muted = row.muted;
        track.soloed = row.soloed;
        track.armed = row.armed;
        track.selected = i == 1;
        track.kind = row.kind;
    }
    tracks.resizeReturns(2);
    // The returns start as copies of the first track and so share its levels, volume and pan. The
    // second is copied after the first has its kind, so it is a return as well; only label and
    // name need replacing.
    tracks.returns()[0] = tracks.tracks()[0];
    tracks.returns()[0].label = "A";
    tracks.returns()[0].name = "Reverb";
    tracks.returns()[0].kind = Track::kReturn;
    tracks.returns()[1] = tracks.returns()[0];
    tracks.returns()[1].label = "B";
    tracks.returns()[1].name = "Delay";
    tracks.setMasterPresent(true);
    return tracks;
}

std::unique_ptr<ov::pic::QWLPage> mixerPage(GP::InternedString pageId, std::int32_t kind, MixerPageFocus focus,
                                            std::uint32_t bank, bool withSolo) {
    auto page = std::make_unique<hw::gui::PageMixer>(pageId, kind);
    addParameter(*page, "parameter-current-track", 100, 1, "");
    // A boost::any is read back by its exact type, so the declared types of focus and bank are
    // part of what the page receives. Changing a parameter's type here changes the value's type
    // too.
    page->valueAdded(kParameterTracks, boost::any(sampleTracks(withSolo)));
    page->valueAdded(kParameterMixerFocus, boost::any(focus));
    page->valueAdded(kParameterMixerPage, boost::any(bank));
    // The meters and the bank's scroll settle over the page's ticks.
    for (int tick = 0; tick < 40; ++tick) {
        // The scratch picture is thrown away; the passes exist to advance the page. Each one
        // renders and then sends a timer update, so the page returned has been through 40 of both
        // before a caller draws it.
        UIA::Picture scratch;
        scratch.setSize(480, 272, true);
        GP::Rect rectangle{0, 0, 480, 272};
        page->render(scratch, rectangle, false);
        page->parameterChanged(kTimerUpdate, 0);
    }
    return page;
}

// Holds builders rather than finished pages, so nothing is constructed until a case is asked for
// and every lookup can yield a new page. The names are repeated in agentCaseNames, and both lists
// have to change together: a name found only there makes drawAgentCase return false.
const std::map<std::string, std::function<std::unique_ptr<ov::pic::QWLPage>()>>& cases() {
    static const std::map<std::string, std::function<std::unique_ptr<ov::pic::QWLPage>()>> table = {
        {"server", serverPage},
        {"setup", setupPage},
        {"midi-control", midiControlPage},
        {"instance-empty", [] { return instancePage(false); }},
        {"instance-two", [] { return instancePage(true); }},
        {"mixer-live", [] { return mixerPage(kPageLiveMixer, hw::gui::kDawLive, kMixerFocusVolume, 0, true); }},
        {"mixer-live-bank2", [] { return mixerPage(kPageLiveMixer, hw::gui::kDawLive, kMixerFocusVolume, 1, false); }},
        {"mixer-cubase-pan", [] { return mixerPage(kPageCubaseMixer, hw::gui::kDawCubase, kMixerFocusPan, 0, false); }},
        {"mixer-generic",
         [] { return mixerPage(kPageGenericMixer, hw::gui::kDawLiveGeneric, kMixerFocusVolume, 0, false); }},
    };
    return table;
}

// Returns null for an unknown name, before the library is started. For a known one the library
// comes first, since the builder constructs widgets.
std::unique_ptr<ov::pic::QWLPage> makeCase(const std::string& name) {
    const auto found = cases().find(name);
    if (found == cases().end())
        return nullptr;
    startLibrary();
    return found->second();
}

// The mono counterpart of makeCase, with a different page type. Null means that the name is not a
// mono case, which agentCaseTree uses to go on to the colour cases.
std::unique_ptr<hw::gui::QWLPage> makeMonoCase(const std::string& name) {
    using hw::gui::MonoInstanceEntry;
    if (name == "mono-instance-none" || name == "mono-instance-two") {
        startLibrary();
        auto page = std::make_unique<hw::gui::PageInstanceSelectionMono128x32>();
        std::vector<MonoInstanceEntry> entries;
        if (name == "mono-instance-two")
            entries = {{11, "Brakka", "Beat.bkprj"}, {12, "PD", "Concert Grand Piano with Hall Reverb"}};
        // The second argument is 0 for the empty list and 1 for the list of two.
        page->show(entries, entries.empty() ? 0 : 1);
        return page;
    }
    if (name == "mono-mixer") {
        startLibrary();
        auto page = std::make_unique<hw::gui::PageMixerMono128x32>();
        page->muted = true;
        page->trackNameText = "Lead Vocal";
        page->parameterNameText = "Vol";
        page->parameterValueText = "-3.5 dB";
        // Called after all four fields are assigned; a further field belongs above this call.
        page->applyState();
        return page;
    }
    return nullptr;
}

// Draws a 480-pixel-wide part of the page starting at left: 0 covers 0 to 480 and 480 covers 480
// to 960. The picture itself stays 480 wide. It is filled with opaque black first, so whatever the
// page leaves unpainted does not depend on the picture's earlier content.
void drawHalf(ov::pic::QWLPage& page, UIA::Picture& picture, std::int32_t left) {
    picture.setSize(480, 272, true);
    picture.fill(0xFF000000);
    GP::Rect rectangle{left, 0, left + 480, 272};
    page.render(picture, rectangle, true);
}

} // namespace

const std::vector<std::string>& agentCaseNames() {
    static const std::vector<std::string> names = {"server",       "setup",      "midi-control",     "instance-empty",
                                                   "instance-two", "mixer-live", "mixer-live-bank2", "mixer-cubase-pan",
                                                   "mixer-generic"};
    return names;
}

// Both halves come from the same page object, so they show one state. An unknown name returns
// false and leaves both pictures untouched.
bool drawAgentCase(const std::string& name, UIA::Picture& left, UIA::Picture& right) {
    const std::unique_ptr<ov::pic::QWLPage> page = makeCase(name);
    if (!page)
        return false;
    drawHalf(*page, left, 0);
    drawHalf(*page, right, 480);
    return true;
}

const std::vector<std::string>& monoCaseNames() {
    static const std::vector<std::string> names = {"mono-instance-none", "mono-instance-two", "mono-mixer"};
    return names;
}

// Sizes and clears the picture only once the page exists, so an unknown name leaves it as it was.
bool drawMonoCase(const std::string& name, UIA::Picture& picture) {
    const std::unique_ptr<hw::gui::QWLPage> page = makeMonoCase(name);
    if (!page)
        return false;
    picture.setSize(hw::gui::kMonoPageWidth, hw::gui::kMonoPageHeight, true);
    picture.fill(0xFF000000);
    GP::Rect rectangle{0, 0, hw::gui::kMonoPageWidth, hw::gui::kMonoPageHeight};
    page->render(picture, rectangle, true);
    return true;
}

// Accepts mono and colour names alike, trying the mono ones first, and returns an empty string
// when neither knows the name.
std::string agentCaseTree(const std::string& name) {
    if (const std::unique_ptr<hw::gui::QWLPage> mono = makeMonoCase(name)) {
        UIA::Picture picture;
        picture.setSize(hw::gui::kMonoPageWidth, hw::gui::kMonoPageHeight, true);
        GP::Rect rectangle{0, 0, hw::gui::kMonoPageWidth, hw::gui::kMonoPageHeight};
        // Rendered only for its effect on the page; the picture is not used afterwards.
        mono->render(picture, rectangle, true);
        // Taken after rendering and held until the returned text is complete, because locals are
        // destroyed only after the return value is built.
        const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
        return QWL::describeWidgetTree(mono->rootBar(), true);
    }
    const std::unique_ptr<ov::pic::QWLPage> page = makeCase(name);
    if (!page)
        return {};
    UIA::Picture picture;
    // One half is enough here, as the tree is described from the root bar and not from the pixels.
    drawHalf(*page, picture, 0);
    const ov::pic::WidgetLibraryLock lock = ov::pic::lockWidgetLibrary();
    return QWL::describeWidgetTree(page->rootBar(), true);
}

} // namespace OV::ScreenPages
