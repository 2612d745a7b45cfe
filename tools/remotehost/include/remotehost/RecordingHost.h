#pragma once

// The host side of one remote device's surface: keeps what the surface declares (elements, banks, groups), answers
// its queries from that and from what a script set (display texts, bank texts), hands the MIDI it sends to an
// output, and records every call in a transcript. A hostile host answers every query with a failure.

#include "remotehost/Transcript.h"

#include "cubasekit/IHWRemote.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV::RemoteHost {

class RecordingHost final : public Steinberg::IRemoteHost, public Steinberg::ISurfaceBuilder {
public:
    // One MIDI message the surface sent (a whole SysEx message, or a three-byte short message).
    using Output = std::function<void(const uint8_t* bytes, size_t count)>;

    struct Element {
        std::string name;
        Steinberg::ElementBinding binding;
        Steinberg::int32 maximum = 0;
        Steinberg::int32 flags = 0;
    };
    struct Bank {
        std::vector<Steinberg::int32> arguments;
        std::map<Steinberg::int32, std::string> texts; // by text index
    };

    explicit RecordingHost(Transcript& transcript);
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    void setOutput(Output output) { m_output = std::move(output); }
    // Every query fails: no builder, element, binding, text, bank or group.
    void setHostile(bool hostile) { m_hostile = hostile; }
    void setActivationAnswer(bool answer) { m_activationAnswer = answer; }
    // Texts that fill a buffer whole are written without a zero byte, as a careless host may.
    void setUnterminatedTexts(bool unterminated) { m_unterminatedTexts = unterminated; }

    // What a script sets for the host's answers.
    void setDisplayText(Steinberg::int32 handle, std::optional<std::string> text);
    bool setBankText(Steinberg::int32 bank, Steinberg::int32 index, std::string text);

    // Reports a value change of the element to the surface with the element's declared binding, recorded as the
    // call it is; the named form answers false when no element has the name.
    void changeValue(Steinberg::IHWRemote& surface, Steinberg::int32 handle, Steinberg::int32 value);
    bool changeValue(Steinberg::IHWRemote& surface, const std::string& name, Steinberg::int32 value);

    // The handle of a declared element, -1 when none has the name (not recorded).
    Steinberg::int32 elementHandle(const std::string& name) const;
    const Element* element(Steinberg::int32 handle) const;
    const std::vector<Element>& elements() const { return m_elements; }
    // The handle of the first bank created with that kind, -1 when none.
    Steinberg::int32 bankOfKind(Steinberg::int32 kind) const;
    size_t bankCount() const { return m_banks.size(); }
    // Every MIDI message the surface sent, in order.
    const std::vector<std::vector<uint8_t>>& messages() const { return m_messages; }
    void clearMessages() { m_messages.clear(); }
    // Groups the surface holds references to now.
    int liveGroups() const;

    // IRemoteHost
    void setOption(Steinberg::uint32 code, Steinberg::int32 value) override;
    Steinberg::ISurfaceBuilder* createSurface(const char* name, Steinberg::int32 a, Steinberg::int32 b) override;
    void declareUserFunctions(const Steinberg::UserFunction* functions, Steinberg::int32 count) override;
    void declareElement(const Steinberg::ElementDeclaration& element) override;
    Steinberg::int32 findElement(const char* name) override;
    bool getElementBinding(Steinberg::int32 handle, Steinberg::ElementBinding& binding) override;
    bool getValueDisplayText(Steinberg::int32 handle, char* buffer, Steinberg::int32 size) override;
    Steinberg::int32 createBank(Steinberg::int32 kind, Steinberg::int32 count, Steinberg::int32 textSize,
                                Steinberg::int32 first, Steinberg::int32 step, Steinberg::int32 section) override;
    bool getBankText(Steinberg::int32 bank, Steinberg::int32 index, char* buffer, Steinberg::int32 size) override;
    void sendSysex(const Steinberg::uint8* start, Steinberg::int32 count) override;
    void sendShortMessage(Steinberg::uint8 status, Steinberg::uint8 data1, Steinberg::uint8 data2) override;
    void applyElementInput(Steinberg::int32 handle, Steinberg::int32 value) override;
    bool activate() override;
    bool deactivate() override;
    void handleValueChange(const Steinberg::ElementBinding& binding, Steinberg::int32 handle,
                           Steinberg::int32 value) override;

    // ISurfaceBuilder
    void addLayer(const char* name) override;
    void bindValue(const char* layer, const char* element, const char* section, Steinberg::int32 channel,
                   const char* value, Steinberg::int32 flags) override;
    void bindCommand(const char* layer, const char* element, const char* category, const char* command,
                     Steinberg::int32 flags) override;
    Steinberg::IElementGroup* addGroup(const char* kind, const char* name, Steinberg::int32 count,
                                       Steinberg::int32 bank, Steinberg::int32 options) override;

    class Group;

private:
    void output(const uint8_t* bytes, size_t count);
    // Copies the text into the caller's buffer of size bytes, cut to fit with its zero byte (or filling it whole
    // for unterminated texts).
    void fillBuffer(const std::string& text, char* buffer, Steinberg::int32 size) const;

    Transcript& m_transcript;
    Output m_output;
    bool m_hostile = false;
    bool m_activationAnswer = true;
    bool m_unterminatedTexts = false;
    std::vector<Element> m_elements; // handle = index
    std::vector<Bank> m_banks;       // handle = index
    std::map<Steinberg::int32, std::string> m_displayTexts;
    std::vector<std::shared_ptr<Group>> m_groups;
    std::vector<std::vector<uint8_t>> m_messages;
};

// A short name of a binding: "B0 15 512".
std::string bindingText(const Steinberg::ElementBinding& binding);

} // namespace OV::RemoteHost
