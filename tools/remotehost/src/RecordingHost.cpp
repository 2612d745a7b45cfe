/*
 * Plays the host to a remote surface: calls from the surface become transcript lines and are
 * answered from the elements, banks and groups it declared earlier. Handles are positions in those
 * lists, which the code here only appends to, so a handle keeps its meaning. Texts the surface
 * asks for must have been put in place with setDisplayText or setBankText. Outgoing MIDI is noted,
 * stored in m_messages and then passed to m_output if that is set. With m_hostile on, lookups and
 * requests for new objects are refused, while plain declarations are still recorded.
 */
#include "remotehost/RecordingHost.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace OV::RemoteHost {

using namespace Steinberg;

namespace {

// Reads the code from its highest byte down, so 0x41424344 becomes 'ABCD', quotes included.
std::string fourCharText(uint32 code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        text += char((code >> shift) & 0xFF);
    }
    return "'" + text + "'";
}

const char* answer(bool value) {
    return value ? "true" : "false";
}

} // namespace

// Status is written in hex, the other two in decimal: status 0xB0, channel 1 and number 7 give "B0
// 1 7".
std::string bindingText(const ElementBinding& binding) {
    char text[32];
    std::snprintf(text, sizeof(text), "%02X %u %u", binding.status, unsigned(binding.channel),
                  unsigned(binding.number));
    return text;
}

// A group the surface made: records its calls under its number. The host keeps it; the surface's references are
// counted so that a test can tell the surface let go of every group.
class RecordingHost::Group final : public IElementGroup {
public:
    Group(Transcript& transcript, int number) : m_transcript(transcript), m_number(number) {}

    tresult queryInterface(const TUID& iid, void** object) override {
        // Cleared before the refusal, so a caller that overlooks the result finds null and not a
        // stale pointer.
        if (object != nullptr) {
            *object = nullptr;
        }
        (void)iid;
        return kNoInterface;
    }
    uint32 addRef() override { return ++m_references; }
    // One release too many stays at 0 and does not wrap around to 4294967295. Reaching 0 deletes
    // nothing, because m_groups owns the object.
    uint32 release() override { return m_references > 0 ? --m_references : 0; }

    void bindParameter(const char* layer, const char* element, const char* parameter) override {
        record("bindParameter " + quotedText(layer) + " " + quotedText(element) + " " + quotedText(parameter));
    }
    void bindGroupCommand(const char* layer, const char* element, const char* command, int32 flags) override {
        record("bindGroupCommand " + quotedText(layer) + " " + quotedText(element) + " " + quotedText(command) + " " +
               std::to_string(flags));
    }
    void setGroupDefault(const char* name) override { record("setGroupDefault " + quotedText(name)); }

    uint32 references() const { return m_references; }

private:
    void record(const std::string& call) { m_transcript.add("group " + std::to_string(m_number) + " " + call); }

    Transcript& m_transcript;
    int m_number;
    // Starts at 1 for the reference that addGroup hands to the surface, so liveGroups counts the
    // group until the surface releases it.
    std::atomic<uint32> m_references{1};
};

RecordingHost::RecordingHost(Transcript& transcript) : m_transcript(transcript) {}

RecordingHost::~RecordingHost() = default;

void RecordingHost::setDisplayText(int32 handle, std::optional<std::string> text) {
    // No text and an empty text differ: without an entry getValueDisplayText answers false, while
    // an empty string is stored and answered with true.
    if (text) {
        m_displayTexts[handle] = std::move(*text);
    } else {
        m_displayTexts.erase(handle);
    }
}

// The bank must have been made by createBank before its texts can be set. The index is not checked
// against the bank's count, so a text can be stored for an index outside it.
bool RecordingHost::setBankText(int32 bank, int32 index, std::string text) {
    if (bank < 0 || size_t(bank) >= m_banks.size()) {
        return false;
    }
    m_banks[size_t(bank)].texts[index] = std::move(text);
    return true;
}

void RecordingHost::changeValue(IHWRemote& surface, int32 handle, int32 value) {
    const Element* declared = element(handle);
    // A handle without an element still reaches the surface, with a value-initialized binding, so
    // a script can send handles that were never declared.
    const ElementBinding binding = declared != nullptr ? declared->binding : ElementBinding{};
    // Written before the call, so that lines the surface causes while it handles the value come
    // after this one.
    m_transcript.add("call onValueChange " + bindingText(binding) + " #" + std::to_string(handle) + " " +
                     std::to_string(value));
    surface.onValueChange(binding, handle, value);
}

bool RecordingHost::changeValue(IHWRemote& surface, const std::string& name, int32 value) {
    const int32 handle = elementHandle(name);
    if (handle < 0) {
        return false;
    }
    changeValue(surface, handle, value);
    return true;
}

// Returns the position in m_elements. If a name was declared twice, the lower handle wins.
int32 RecordingHost::elementHandle(const std::string& name) const {
    for (size_t i = 0; i < m_elements.size(); ++i) {
        if (m_elements[i].name == name) {
            return int32(i);
        }
    }
    return -1;
}

const RecordingHost::Element* RecordingHost::element(int32 handle) const {
    return handle >= 0 && size_t(handle) < m_elements.size() ? &m_elements[size_t(handle)] : nullptr;
}

// createBank stores its arguments with the kind first, which is what is compared here. The oldest
// bank of a kind wins.
int32 RecordingHost::bankOfKind(int32 kind) const {
    for (size_t i = 0; i < m_banks.size(); ++i) {
        if (!m_banks[i].arguments.empty() && m_banks[i].arguments[0] == kind) {
            return int32(i);
        }
    }
    return -1;
}

int RecordingHost::liveGroups() const {
    int live = 0;
    for (const auto& group : m_groups) {
        live += group->references() > 0 ? 1 : 0;
    }
    return live;
}

void RecordingHost::setOption(uint32 code, int32 value) {
    m_transcript.add("setHostOption " + fourCharText(code) + " " + std::to_string(value));
}

ISurfaceBuilder* RecordingHost::createSurface(const char* name, int32 a, int32 b) {
    m_transcript.add("createHostSurface " + quotedText(name) + " " + std::to_string(a) + " " + std::to_string(b) +
                     (m_hostile ? " -> none" : ""));
    // The host is its own builder, so no new object is made and the surface gets no ownership.
    return m_hostile ? nullptr : this;
}

void RecordingHost::declareUserFunctions(const UserFunction* functions, int32 count) {
    m_transcript.add("declareUserFunctions " + std::to_string(count));
    // With a null list the count is still recorded, but no entry is read.
    for (int32 i = 0; functions != nullptr && i < count; ++i) {
        m_transcript.add("  function " + quotedText(functions[i].name) + " " + quotedText(functions[i].category) + " " +
                         quotedText(functions[i].command));
    }
}

void RecordingHost::declareElement(const ElementDeclaration& element) {
    // The size before the push is the handle the element is about to get: the first one is
    // reported as #0. Pushing first would report each handle one too high.
    m_transcript.add("declareElement " + quotedText(element.name) + " " + bindingText(element.binding) + " max " +
                     std::to_string(element.maximum) + " flags " + std::to_string(element.flags) + " -> #" +
                     std::to_string(m_elements.size()));
    m_elements.push_back(
        {element.name != nullptr ? element.name : "", element.binding, element.maximum, element.flags});
}

int32 RecordingHost::findElement(const char* name) {
    // Null is ruled out before elementHandle is called, because the conversion to std::string
    // would need a valid pointer.
    const int32 handle = m_hostile || name == nullptr ? -1 : elementHandle(name);
    m_transcript.add("findElement " + quotedText(name) + " -> " +
                     (handle >= 0 ? "#" + std::to_string(handle) : "none"));
    return handle;
}

bool RecordingHost::getElementBinding(int32 handle, ElementBinding& binding) {
    const Element* found = m_hostile ? nullptr : element(handle);
    m_transcript.add("getElementBinding #" + std::to_string(handle) + " -> " +
                     (found != nullptr ? bindingText(found->binding) : std::string("none")));
    // On failure the caller's binding is left as it was.
    if (found == nullptr) {
        return false;
    }
    binding = found->binding;
    return true;
}

bool RecordingHost::getValueDisplayText(int32 handle, char* buffer, int32 size) {
    // In hostile mode the end iterator stands in for a failed search, so both cases share the path
    // below. A null buffer or a size below 1 also counts as no text, and the buffer is then not
    // touched.
    const auto found = m_hostile ? m_displayTexts.end() : m_displayTexts.find(handle);
    const bool has = found != m_displayTexts.end() && buffer != nullptr && size > 0;
    m_transcript.add("getValueDisplayText #" + std::to_string(handle) + " size " + std::to_string(size) + " -> " +
                     (has ? quotedText(found->second) : std::string("none")));
    if (has) {
        fillBuffer(found->second, buffer, size);
    }
    return has;
}

int32 RecordingHost::createBank(int32 kind, int32 count, int32 textSize, int32 first, int32 step, int32 section) {
    std::string line = "createBank";
    for (const int32 argument : {kind, count, textSize, first, step, section}) {
        line += " " + std::to_string(argument);
    }
    if (m_hostile) {
        m_transcript.add(line + " -> none");
        return -1;
    }
    // The bank number is the position of the new entry: with two banks already made, the third is
    // bank 2. A refused bank adds no entry, so it uses up no number.
    m_banks.push_back({{kind, count, textSize, first, step, section}, {}});
    m_transcript.add(line + " -> bank " + std::to_string(m_banks.size() - 1));
    return int32(m_banks.size() - 1);
}

bool RecordingHost::getBankText(int32 bank, int32 index, char* buffer, int32 size) {
    const std::string* text = nullptr;
    if (!m_hostile && bank >= 0 && size_t(bank) < m_banks.size()) {
        const auto& texts = m_banks[size_t(bank)].texts;
        if (const auto found = texts.find(index); found != texts.end()) {
            text = &found->second;
        }
    }
    // An unknown bank, an index without a text, hostile mode and an unusable buffer all end in the
    // same answer: false, with nothing written.
    const bool has = text != nullptr && buffer != nullptr && size > 0;
    m_transcript.add("getBankText " + std::to_string(bank) + " " + std::to_string(index) + " size " +
                     std::to_string(size) + " -> " + (has ? quotedText(*text) : std::string("none")));
    if (has) {
        fillBuffer(*text, buffer, size);
    }
    return has;
}

void RecordingHost::sendSysex(const uint8* start, int32 count) {
    // Checked before the cast to size_t, where a count of -1 would turn into a huge length.
    if (start == nullptr || count <= 0) {
        m_transcript.add("sendSysex (nothing)");
        return;
    }
    m_transcript.add("sendSysex " + hexBytes(start, size_t(count)));
    output(start, size_t(count));
}

void RecordingHost::sendShortMessage(uint8 status, uint8 data1, uint8 data2) {
    const uint8 bytes[3] = {status, data1, data2};
    m_transcript.add("sendShortMessage " + hexBytes(bytes, 3));
    output(bytes, 3);
}

void RecordingHost::applyElementInput(int32 handle, int32 value) {
    m_transcript.add("applyElementInput #" + std::to_string(handle) + " " + std::to_string(value));
}

bool RecordingHost::activate() {
    // The answer comes from m_activationAnswer, which lets activation fail independently of
    // m_hostile; deactivate answers true whatever is set.
    m_transcript.add(std::string("host activate -> ") + answer(m_activationAnswer));
    return m_activationAnswer;
}

bool RecordingHost::deactivate() {
    m_transcript.add("host deactivate -> true");
    return true;
}

void RecordingHost::handleValueChange(const ElementBinding& binding, int32 handle, int32 value) {
    m_transcript.add("host handleValueChange " + bindingText(binding) + " #" + std::to_string(handle) + " " +
                     std::to_string(value));
}

void RecordingHost::addLayer(const char* name) {
    m_transcript.add("addLayer " + quotedText(name));
}

void RecordingHost::bindValue(const char* layer, const char* element, const char* section, int32 channel,
                              const char* value, int32 flags) {
    m_transcript.add("bindValue " + quotedText(layer) + " " + quotedText(element) + " " + quotedText(section) + " " +
                     std::to_string(channel) + " " + quotedText(value) + " " + std::to_string(flags));
}

void RecordingHost::bindCommand(const char* layer, const char* element, const char* category, const char* command,
                                int32 flags) {
    m_transcript.add("bindCommand " + quotedText(layer) + " " + quotedText(element) + " " + quotedText(category) + " " +
                     quotedText(command) + " " + std::to_string(flags));
}

IElementGroup* RecordingHost::addGroup(const char* kind, const char* name, int32 count, int32 bank, int32 options) {
    std::string line = "addGroup " + quotedText(kind) + " " + quotedText(name) + " " + std::to_string(count) + " " +
                       std::to_string(bank) + " " + std::to_string(options);
    if (m_hostile) {
        m_transcript.add(line + " -> none");
        return nullptr;
    }
    // The group takes the list size before the push as its number, the same one the next line
    // reports. The raw pointer returned stays good while m_groups grows, because only the shared
    // pointers move, not the groups.
    m_groups.push_back(std::make_shared<Group>(m_transcript, int(m_groups.size())));
    m_transcript.add(line + " -> group " + std::to_string(m_groups.size() - 1));
    return m_groups.back().get();
}

void RecordingHost::output(const uint8_t* bytes, size_t count) {
    // The message is copied before it is passed on, so the record does not depend on how long the
    // surface keeps its buffer.
    m_messages.emplace_back(bytes, bytes + count);
    if (m_output) {
        m_output(bytes, count);
    }
}

// Size must be at least 1, which both callers check; 0 would wrap in the subtraction below. For
// "ABCDEFGHIJ" and size 8 the normal path writes "ABCDEFG" and a zero, while m_unterminatedTexts
// writes "ABCDEFGH" and no zero. A text that fits with its zero is terminated in both modes.
void RecordingHost::fillBuffer(const std::string& text, char* buffer, int32 size) const {
    if (m_unterminatedTexts && text.size() >= size_t(size)) {
        std::memcpy(buffer, text.data(), size_t(size));
        return;
    }
    const size_t length = std::min(text.size(), size_t(size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

} // namespace OV::RemoteHost
