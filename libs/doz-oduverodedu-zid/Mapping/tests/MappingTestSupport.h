/*
 * Lets map handler tests run without hardware. The message builders lay out events as bytes,
 * TestHandler passes them to the controls of a TestTemplate, and the fakes keep what the handler
 * sends back so that a test can compare it as short text. FakeController holds plain pointers to
 * its LEDs and meter, which the test sets and keeps alive. Sent words and change reports pile up
 * until takeSent or takeChanges empties them, and bringOnline discards the reports caused by its
 * own steps. The controller's records are written under a mutex; the LED, digit and meter fakes
 * use no lock.
 */
#pragma once

// In-memory stand-ins for the device proxy and its LED, digit and meter interfaces, a small template with one page
// collection per section, a map handler that records its change reports, and builders of event messages.

#include "OV/QHL2/Controller.h"
#include "OV/QHL2/ControllerMap.h"
#include "OV/QHL2/DevicelessController.h"
#include "OV/QHL2/Interfaces.h"
#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MapHandler.h"
#include "OV/QHL2/Message.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace OV::QHL2::Testing {

// "B0 14 7F" per word: MIDI words as their three bytes in hex.
inline std::vector<std::string> hexWords(std::span<const uint32_t> words) {
    std::vector<std::string> text;
    for (uint32_t word : words) {
        char buffer[16];
        // The lowest byte is printed first, so the word 0x007F14B0 gives "B0 14 7F"; the top byte
        // is left out. Eight characters and the terminator fit the buffer.
        std::snprintf(buffer, sizeof buffer, "%02X %02X %02X", word & 0xFFu, (word >> 8) & 0xFFu, (word >> 16) & 0xFFu);
        text.emplace_back(buffer);
    }
    return text;
}
using Hex = std::vector<std::string>;

// An LED buffer with a small LED table of its own: groups of LEDs in rows, looked up by element class and number.
// Bytes follow the plain LED rules (colour x 4 + brightness); RGB writes are recorded.
class FakeLEDs : public Interfaces::LEDsV1 {
public:
    // Columns and rows count LEDs, while first is an index into bytes; an RGB LED takes three
    // indexes there. With the default groupKind, nextInRange does not step through the group,
    // however many columns it has.
    struct Group {
        uint32_t first = 0;
        uint8_t columns = 1;
        uint8_t rows = 1;
        uint8_t groupKind = Interfaces::kSingleLED;
        bool rgb = false;
    };

    // The start value 124 is colour 31 at brightness 0, so a first setBrightness(led, 2) stores
    // 126.
    explicit FakeLEDs(size_t count) : LEDsV1(static_cast<uint32_t>(count), nullptr, nullptr, 127), bytes(count, 124) {}

    // A group of LEDs; listed (element class, number) pairs find it through getLEDIndex.
    void addGroup(const Group& group, std::vector<std::pair<uint32_t, uint32_t>> lookups = {}) {
        // The lookups lead to the group's first LED, and a key that was added before is redirected
        // to the newer group. In getLEDRange, by contrast, the group added first wins where two
        // overlap.
        groups.push_back(group);
        for (const auto& key : lookups)
            table[key] = group.first;
    }
    void addButton(uint32_t number, uint32_t led) { addGroup({led, 1, 1}, {{Interfaces::kButtonElement, number}}); }

    bool setColorAndBrightness(uint32_t led, uint32_t colour, uint32_t brightness) override {
        // Brightness has the low two bits: colour 5 at brightness 3 is 23. A brightness above 3
        // would run into the colour.
        return store(led, colour * 4 + brightness);
    }
    bool setBrightness(uint32_t led, uint32_t brightness) override {
        if (led >= bytes.size())
            return false;
        // Colour 0 is replaced by 31, so a cleared LED becomes visible again: byte 0 with
        // brightness 2 turns into 126. Other colours are kept: 23 with brightness 1 turns into 21.
        const uint32_t colour = (bytes[led] >> 2) == 0 ? 31 : (bytes[led] >> 2);
        return store(led, colour * 4 + brightness);
    }
    bool clearLED(uint32_t led) override { return store(led, 0); }
    bool setRGB(uint32_t led, uint8_t red, uint8_t green, uint8_t blue) override {
        // RGB writes are kept apart from bytes and accepted for an index of any size, so a test
        // has to look in rgbWrites for them.
        rgbWrites.push_back({led, red, green, blue});
        return true;
    }
    bool flush(bool force) override {
        ++flushes;
        forcedFlushes += force ? 1 : 0;
        return true;
    }
    bool getLEDIndex(uint32_t elementClass, uint32_t number, Interfaces::LEDInfo& info) const override {
        const auto found = table.find({elementClass, number});
        if (found == table.end())
            return false;
        // Reset after the lookup has succeeded, so an unknown key leaves the caller's info
        // untouched. The result can still be false when the index found lies beyond the buffer.
        info = {};
        info.index = found->second;
        return getLEDRange(info);
    }
    bool getLEDRange(Interfaces::LEDInfo& info) const override {
        if (info.index >= bytes.size())
            return false;
        for (const Group& g : groups) {
            const uint32_t step = g.rgb ? 3 : 1;
            const uint32_t size = step * g.columns * g.rows;
            if (info.index < g.first || info.index >= g.first + size)
                continue;
            // Converts byte indexes to LEDs, then to column and row. In an RGB group that starts
            // at 10 with 4 columns and 2 rows, index 25 gives 15 / 3 = 5, so position 1 in row 1.
            const uint32_t offset = (info.index - g.first) / step;
            info.kind = g.rgb ? Interfaces::kRGBLED : Interfaces::kIndexedLED;
            info.groupKind = g.groupKind;
            info.groupSize = g.columns;
            info.rows = g.rows;
            info.position = static_cast<uint8_t>(offset % g.columns);
            info.row = static_cast<uint8_t>(offset / g.columns);
            return true;
        }
        // An index outside the listed groups still answers, as a single indexed LED, so simple
        // tests need no group.
        info.kind = Interfaces::kIndexedLED;
        info.groupKind = Interfaces::kSingleLED;
        info.groupSize = 1;
        info.rows = 1;
        info.position = 0;
        info.row = 0;
        return true;
    }
    bool nextInRange(Interfaces::LEDInfo& info) const override {
        if (info.groupKind == Interfaces::kSingleLED || info.position + 1 >= info.groupSize ||
            info.index >= bytes.size())
            return false;
        // Stays within the row; at its end the answer is false and info remains on the last LED.
        info.index += info.kind == Interfaces::kRGBLED ? 3 : 1;
        ++info.position;
        return true;
    }
    bool nextRow(Interfaces::LEDInfo& info) const override {
        if (info.rows == 0 || info.row + 1 >= info.rows || info.index >= bytes.size())
            return false;
        // Jumps one full row and keeps the column: 12 indexes for 4 RGB columns. To start the next
        // row at its left, call this with the info of the row's first LED.
        info.index += (info.kind == Interfaces::kRGBLED ? 3u : 1u) * info.groupSize;
        ++info.row;
        return true;
    }

    std::vector<uint8_t> bytes;
    std::vector<Group> groups;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> table;
    std::vector<std::vector<uint32_t>> rgbWrites;
    int flushes = 0;
    int forcedFlushes = 0;

private:
    bool store(uint32_t led, uint32_t value) {
        if (led >= bytes.size())
            return false;
        // Compared after the cast to a byte, as stored; otherwise a value above 255 would count as
        // a change each time. False thus means either no change or an index out of range.
        const bool changed = bytes[led] != static_cast<uint8_t>(value);
        bytes[led] = static_cast<uint8_t>(value);
        return changed;
    }
};

// Digits as text: "_" dark, "4" a digit, "0." with its decimal point, "?" untouched.
class FakeDigits : public Interfaces::LEDDisplay {
public:
    // -1 cannot come from a normal segment pattern, so a first write of 0 still counts as a
    // change, and text can tell a digit that was never written from a dark one.
    explicit FakeDigits(uint32_t count) : segments(count, -1) {}
    uint32_t getDigitCount() const override { return static_cast<uint32_t>(segments.size()); }
    bool setSegments(uint32_t digit, uint32_t bits) override {
        if (digit >= segments.size() || segments[digit] == static_cast<int32_t>(bits))
            return false;
        segments[digit] = static_cast<int32_t>(bits);
        return true;
    }
    std::string text() const {
        std::string all;
        for (const int32_t bits : segments) {
            all += all.empty() ? "" : " ";
            all += shown(bits);
        }
        return all;
    }
    std::vector<int32_t> segments;

private:
    static std::string shown(int32_t bits) {
        if (bits < 0)
            return "?";
        if (bits == 0)
            return "_";
        // Bit 0 is the decimal point and is masked out before the comparison, so the code of 4
        // with that bit set reads "4.". A pattern that matches no digit ends as "#".
        for (uint32_t value = 0; value < 10; ++value)
            if ((static_cast<uint32_t>(bits) & ~1u) == kDigitCodes[value])
                return std::to_string(value) + ((bits & 1) != 0 ? "." : "");
        return "#";
    }
};

class FakeMeter : public Interfaces::LevelMeter {
public:
    uint32_t getMeterCount() const override { return 2; }
    bool setLevel(uint32_t channel, float level, bool full) override {
        if (channel >= 2)
            return false;
        const bool changed = levels[channel] != level || tops[channel] != full;
        levels[channel] = level;
        tops[channel] = full;
        return changed;
    }
    // Starts below the normal range so that a first level of 0 is reported as a change.
    float levels[2] = {-1.0f, -1.0f};
    bool tops[2] = {false, false};
};

// A device proxy that records what the handler sends.
class FakeController : public DevicelessController {
public:
    struct Sent {
        std::vector<uint32_t> words;
        uint8_t port;
    };

    Interfaces::LEDs* getLEDs() override { return leds; }
    Interfaces::LevelMeter* getLevelMeter() override { return meter; }

    bool sendMidiWords(std::span<const uint32_t> words, uint8_t port, uint32_t) override {
        std::lock_guard<std::mutex> hold(mutex);
        // The span is a mere view of the caller's words, so they are copied into the record.
        sent.push_back({{words.begin(), words.end()}, port});
        return true;
    }
    bool setMidiUsage(uint32_t usage) override {
        std::lock_guard<std::mutex> hold(mutex);
        midiUsages.push_back(usage);
        return true;
    }
    // Answers the last value that was set, or false before the first one; back() on an empty
    // vector is undefined.
    bool getHostTransportControl() override { return hostTransport.empty() ? false : hostTransport.back(); }
    bool setHostTransportControl(bool enabled) override {
        std::lock_guard<std::mutex> hold(mutex);
        hostTransport.push_back(enabled);
        return true;
    }

    // Everything sent so far, one word after the other, as hex; clears the record.
    Hex takeSent() {
        // Copying and clearing happen under one lock, so a message sent meanwhile lands in the
        // next call instead of getting lost. Ports and message borders disappear in the result; a
        // test that needs them reads sent.
        std::lock_guard<std::mutex> hold(mutex);
        std::vector<uint32_t> all;
        for (const Sent& s : sent)
            all.insert(all.end(), s.words.begin(), s.words.end());
        sent.clear();
        return hexWords(all);
    }

    std::mutex mutex;
    std::vector<Sent> sent;
    std::vector<uint32_t> midiUsages;
    std::vector<bool> hostTransport;
    // Not owned, and null until a test sets it; the getter then answers null.
    Interfaces::LEDs* leds = nullptr;
    Interfaces::LevelMeter* meter = nullptr;
};

// A page of the test collections: one absolute knob whose position carries over, one gate button that is held
// while pressed, and a note pad.
class TestPage : public AssignmentMap {
public:
    explicit TestPage(uint32_t argument) : AssignmentMap("page", 0) {
        auto knob = std::make_unique<Assignment>(KindKnob, "PageKnob");
        knob->knob.knobType = 1;
        // The page argument shows in the knob's number, 40 on the first page and 42 on the third,
        // so a test can tell which page is current. The button keeps 50 on all of them.
        knob->midiNumber = static_cast<uint8_t>(40 + (argument & 0xFF));
        addAssignment(std::move(knob), ControlClass::Knob | 1, 0, true);
        auto button = std::make_unique<Assignment>(KindButton, "PageButton");
        button->setBehavior(IButtonAssignment::BehaviorGate, true);
        button->midiNumber = 50;
        addAssignment(std::move(button), ControlClass::Button | 5, 0, true);
    }
};

// A template with one page collection per section (three pages each unless told otherwise) and a builder hook
// that adds the template's own controls.
class TestTemplate : public ControllerMap {
public:
    using Builder = std::function<void(TestTemplate&)>;

    explicit TestTemplate(uint32_t sections = 1, uint32_t pages = 3, const Builder& build = {})
        : ControllerMap("TestMap"), m_sections(sections) {
        setTemplateName("Template 1");
        for (uint32_t s = 0; s < sections; ++s) {
            auto collection = std::make_unique<AssignmentMapColl<TestPage>>("pages");
            // The first page is added as the current one, and the page index becomes the TestPage
            // argument.
            for (uint32_t p = 0; p < pages; ++p)
                collection->addPage("Page " + std::to_string(p + 1), p == 0, p);
            m_collections.push_back(std::move(collection));
        }
        // Runs last, so the builder finds the name and the pages in place. An empty function must
        // be skipped, since calling it would throw.
        if (build)
            build(*this);
    }

    // Adds an own control and answers it.
    Assignment& add(int32_t kind, const std::string& id, uint32_t controlId, bool enabled = true) {
        // Ownership moves into the map, so the control is fetched again by its id. Ids should
        // therefore be unique within a template, or the answer may be another control.
        addAssignment(std::make_unique<Assignment>(kind, id), controlId, 0, enabled);
        return *findAssignmentById(id);
    }

    uint32_t getSectionCount() const override { return m_sections; }
    uint32_t getPageCollectionCount() const override { return 1; }
    AssignmentMapCollBase* getPageCollection(uint32_t collection, uint32_t section) const override {
        // Null stands for a collection other than 0 and for a section past the end.
        return (collection == 0 && section < m_collections.size()) ? m_collections[section].get() : nullptr;
    }
    bool isTemplateOptionEnabled(uint32_t collection) const override { return collection == 0 && m_optionOn; }
    void setTemplateOptionEnabled(uint32_t collection, bool enabled) override {
        if (collection == 0)
            m_optionOn = enabled;
    }

private:
    uint32_t m_sections;
    bool m_optionOn = true;
    std::vector<std::unique_ptr<AssignmentMapCollBase>> m_collections;
};

// A handler over test templates that records its change reports and keeps the modified mark.
class TestHandler : public MapHandler {
public:
    using Factory = std::function<std::unique_ptr<ControllerMap>()>;

    TestHandler(Factory factory, ControllerBase* proxy, uint32_t sections = 1)
        : MapHandler("TestDevice", factory(), proxy), m_factory(std::move(factory)), m_sections(sections) {}

    std::unique_ptr<ControllerMap> createTemplate() override { return m_factory(); }
    uint32_t getSectionCount() const override { return m_sections; }
    void onMapChanged(const MapChange& change) override {
        changes.push_back(change);
        // This override takes the base method's place, so the modified mark has to be updated here
        // explicitly.
        keepModifiedMark(change);
    }
    bool getNavigationControl(uint8_t kind, uint32_t index, NavigationControl& out) const override {
        const auto found = navigation.find(index);
        if (kind != 0 || found == navigation.end())
            return false;
        out = found->second;
        return true;
    }
    bool handleNavigationEncoder(uint32_t index, float) override {
        ++encoderHookCalls;
        // Being in the map is what counts: an entry whose value is false is still reported as
        // handled. The call counter also rises for encoders that are not listed.
        return navigationEncoders.count(index) != 0;
    }

    // The change kinds reported since the last call, as text ("1 2 4:0").
    std::string takeChanges() {
        std::string text;
        for (const MapChange& c : changes) {
            text += text.empty() ? "" : " ";
            text += std::to_string(c.changeKind);
            // The collection is added for the two page changes alone, so a change of kind 4 in
            // collection 0 can read "4:0" while others show just their number.
            if (c.changeKind == ChangePageList || c.changeKind == ChangeCurrentPage)
                text += ":" + std::to_string(c.collection);
        }
        changes.clear();
        return text;
    }

    // Device on and focused, without the editor's waiting.
    void bringOnline() {
        setInService(true);
        attachController(getController(), true);
        onConnectionStateChanged(true);
        // Going online produces reports of its own; dropping them lets a test begin with an empty
        // record.
        changes.clear();
    }

    ControllerMap* templateAt(size_t index) { return templates.at(index).get(); }

    std::vector<MapChange> changes;
    std::map<uint32_t, NavigationControl> navigation;
    std::map<uint32_t, bool> navigationEncoders;
    int encoderHookCalls = 0;

private:
    Factory m_factory;
    uint32_t m_sections;
};

// --- event messages as the device proxy delivers them ---

inline Message eventMessage(uint32_t code, size_t entrySize, size_t count) {
    // Room for one entry is reserved even when count is 0, while the request size and the count
    // word give the real number: three entries of 8 bytes make 16 + 24 = 40.
    Message message(code, EventFrame::kEntriesOffset + entrySize * std::max<size_t>(count, 1));
    message.setRequestSize(static_cast<uint32_t>(16 + entrySize * count));
    message.setWord(EventFrame::kCountOffset, static_cast<uint32_t>(count));
    return message;
}

inline size_t entryAt(size_t entrySize, size_t i) {
    return EventFrame::kEntriesOffset + entrySize * i;
}

inline Message buttonMessage(std::vector<std::pair<uint32_t, bool>> entries) {
    Message m = eventMessage(Codes::ButtonEvents, EventFrame::kButtonEntrySize, entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        m.setWord(entryAt(EventFrame::kButtonEntrySize, i), entries[i].first);
        // The number fills the first four bytes of the entry, and the pressed state is the single
        // byte after it.
        m.setByte(entryAt(EventFrame::kButtonEntrySize, i) + 4, entries[i].second ? 1 : 0);
    }
    return m;
}

inline Message valueMessage(uint32_t code, std::vector<std::pair<uint32_t, float>> entries) {
    Message m = eventMessage(code, 8, entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        m.setWord(entryAt(8, i), entries[i].first);
        m.setFloat(entryAt(8, i) + 4, entries[i].second);
    }
    return m;
}

inline Message wheelMessage(std::vector<std::pair<uint32_t, int32_t>> entries) {
    Message m = eventMessage(Codes::WheelEvents, EventFrame::kWheelEntrySize, entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        m.setWord(entryAt(8, i), entries[i].first);
        // Negative steps travel as two's complement: -1 is stored as 0xFFFFFFFF, and the receiver
        // has to read the word as signed.
        m.setWord(entryAt(8, i) + 4, static_cast<uint32_t>(entries[i].second));
    }
    return m;
}

inline Message jogwheelMessage(uint32_t index, int32_t ticks) {
    Message m = eventMessage(Codes::JogwheelEvents, EventFrame::kJogwheelEntrySize, 1);
    m.setWord(entryAt(16, 0), index);
    // The ticks belong at offset 8; code that read them from offset 4 would get this filler and
    // fail visibly.
    m.setWord(entryAt(16, 0) + 4, 0xAAAAAAAAu);
    m.setWord(entryAt(16, 0) + 8, static_cast<uint32_t>(ticks));
    return m;
}

struct PadEvent {
    uint32_t index;
    uint32_t kind;
    float value;
};
inline Message padMessage(std::vector<PadEvent> entries) {
    Message m = eventMessage(Codes::PadEvents, EventFrame::kPadEntrySize, entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        m.setWord(entryAt(12, i), entries[i].index);
        m.setWord(entryAt(12, i) + 4, entries[i].kind);
        m.setFloat(entryAt(12, i) + 8, entries[i].value);
    }
    return m;
}

inline Message touchstripMessage(uint32_t index, std::vector<uint16_t> positions) {
    Message m = eventMessage(Codes::TouchstripEvents, EventFrame::kTouchstripEntrySize, 1);
    m.setWord(entryAt(32, 0), index);
    // The number of positions is a single byte at offset 9, ahead of the positions themselves.
    // From offset 12, two bytes each, a 32-byte entry has room for ten.
    m.setByte(entryAt(32, 0) + 9, static_cast<uint8_t>(positions.size()));
    for (size_t i = 0; i < positions.size(); ++i) {
        // Low byte first: position 0x0123 is written as 0x23, 0x01, and the next one starts two
        // bytes further on.
        m.setByte(entryAt(32, 0) + 12 + 2 * i, static_cast<uint8_t>(positions[i] & 0xFF));
        m.setByte(entryAt(32, 0) + 13 + 2 * i, static_cast<uint8_t>(positions[i] >> 8));
    }
    return m;
}

// A port that is not a template's own: MIDI on the own port is taken for the template's output coming back.
inline constexpr uint8_t kHostPort = 2;

inline Message midiMessage(uint8_t port, std::vector<uint32_t> words) {
    return Message::newMidiWords(0, port, 0, words);
}

} // namespace OV::QHL2::Testing
