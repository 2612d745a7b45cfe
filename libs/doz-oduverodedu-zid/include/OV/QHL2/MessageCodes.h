#pragma once

// The message codes of the pipe protocol and the four-character values that travel inside messages.
//
// A message id holds a code of two or three characters in its low 24 bits (first character in bits 23-16, a
// two-character code has 0 in bits 7-0) and the protocol version in its top 8 bits.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace OV::QHL2 {

// The protocol every message built by this library carries, and the older one still spoken by some servers.
inline constexpr uint8_t kProtocolVersion = 3;
inline constexpr uint8_t kOldProtocolVersion = 2;

// A code of two or three characters: makeCode('D', 'I') == 0x444900, makeCode('S', 'g', 'V') == 0x536756.
constexpr uint32_t makeCode(char a, char b, char c = 0) {
    return (uint32_t(uint8_t(a)) << 16) | (uint32_t(uint8_t(b)) << 8) | uint32_t(uint8_t(c));
}

// A four-character value with its first character in the top byte: makeFourCC('t','r','u','e') == 0x74727565.
constexpr uint32_t makeFourCC(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

// A message id: the code in bits 23-0 and the version in bits 31-24.
constexpr uint32_t makeMessageId(uint32_t code, uint8_t version = kProtocolVersion) {
    return (code & 0x00FFFFFFu) | (uint32_t(version) << 24);
}
constexpr uint32_t codeOf(uint32_t messageId) {
    return messageId & 0x00FFFFFFu;
}
constexpr uint8_t versionOf(uint32_t messageId) {
    return uint8_t(messageId >> 24);
}

namespace Codes {

// Connection requests on a server's main port.
inline constexpr uint32_t ServiceVersion = makeCode('S', 'g', 'V');
inline constexpr uint32_t AttachDevice = makeCode('D', 'I');
inline constexpr uint32_t SubscribeArrivals = makeCode('D', 'u');
inline constexpr uint32_t AttachDeviceV2 = makeCode('D', 'C');
inline constexpr uint32_t AccessibilityAttach = makeCode('A', 'u');
inline constexpr uint32_t ServiceName = makeCode('S', 'g', 'N');
inline constexpr uint32_t DevicePresent = makeCode('D', 'g', '$');

// Requests on a client's own request pipe.
inline constexpr uint32_t ConfirmConnection = makeCode('@', 'C');
inline constexpr uint32_t Detach = makeCode('D', '-');
inline constexpr uint32_t PingRequest = makeCode('@', '@');
inline constexpr uint32_t PingAnswer = makeCode('@', '#');
inline constexpr uint32_t Midi = makeCode('M', 'S');
inline constexpr uint32_t MidiUsage = makeCode('M', 'u');
inline constexpr uint32_t ClientMode = makeCode('C', 'C');
inline constexpr uint32_t ClientName = makeCode('I', 's', 'N');
inline constexpr uint32_t GetValueU = makeCode('V', 'g', 'u');
inline constexpr uint32_t SetValueU = makeCode('V', 's', 'u');
inline constexpr uint32_t GetValueF = makeCode('V', 'g', 'f');
inline constexpr uint32_t SetValueF = makeCode('V', 's', 'f');
inline constexpr uint32_t DeviceMode = makeCode('D', 's', 'M');
inline constexpr uint32_t StoreDeviceSettings = makeCode('D', 's', '@');
inline constexpr uint32_t GetStartMode = makeCode('D', 'g', 's');
inline constexpr uint32_t SetStartMode = makeCode('D', 's', 's');
inline constexpr uint32_t GetHostTransportControl = makeCode('I', 'g', 't');
inline constexpr uint32_t SetHostTransportControl = makeCode('I', 's', 't');
inline constexpr uint32_t HardwareRevision = makeCode('C', 'g', 'R');
inline constexpr uint32_t FirmwareVersion = makeCode('C', 'g', 'F');
inline constexpr uint32_t DriverVersion = makeCode('D', 'g', 'D');
inline constexpr uint32_t SerialNumber = makeCode('C', 'g', 'S');
inline constexpr uint32_t GetUnitNumber = makeCode('C', 'g', '#');
inline constexpr uint32_t SetUnitNumber = makeCode('C', 's', '#');
inline constexpr uint32_t RequestEncoderValues = makeCode('e', 'q', '0');
inline constexpr uint32_t RequestDevices = makeCode('D', 'q', 'C');
inline constexpr uint32_t LEDUpdate = makeCode('l', 'u');
inline constexpr uint32_t DisplayData = makeCode('d', 's', 'D');
inline constexpr uint32_t SetDisplayBrightness = makeCode('d', 's', 'B');
inline constexpr uint32_t GetDisplayBrightness = makeCode('d', 'g', 'B');
inline constexpr uint32_t SetDisplayContrast = makeCode('d', 's', 'C');
inline constexpr uint32_t GetDisplayContrast = makeCode('d', 'g', 'C');
inline constexpr uint32_t SetDisplayInversion = makeCode('d', 's', 'I');
inline constexpr uint32_t GetDisplayInversion = makeCode('d', 'g', 'I');
inline constexpr uint32_t PotCalibration = makeCode('o', 's', 'O');
inline constexpr uint32_t SetJogwheelCalibration = makeCode('j', 's', 'O');
inline constexpr uint32_t GetJogwheelCalibration = makeCode('j', 'g', 'O');
inline constexpr uint32_t PedalCalibration = makeCode('p', 's', 'O');
inline constexpr uint32_t ClientNameByIndex = makeCode('c', 'g', 'N');
// The keyboard's templates were saved by the editor (payload FourCC::MMap): the service reloads them for the
// keyboard's standalone mode. Answered with a flag word.
inline constexpr uint32_t TemplatesSaved = makeCode('M', 'Y');
// The keyboard keeps its current template as its standalone default. No payload; answered with a flag word.
inline constexpr uint32_t StoreStandaloneDefault = makeCode('M', 's', 'D');

// Notifications from a server on a client's notification pipe.
inline constexpr uint32_t ButtonEvents = makeCode('s', 'N');
inline constexpr uint32_t PedalEvents = makeCode('p', 'N');
inline constexpr uint32_t EncoderEvents = makeCode('e', 'N');
inline constexpr uint32_t WheelEvents = makeCode('w', 'N');
inline constexpr uint32_t JogwheelEvents = makeCode('j', 'N');
inline constexpr uint32_t PadEvents = makeCode('P', 'N');
inline constexpr uint32_t TouchstripEvents = makeCode('t', 'N');
inline constexpr uint32_t ValueChangedU = makeCode('V', 'N', 'f'); // carries an unsigned value despite its 'f'
inline constexpr uint32_t ValueChangedF = makeCode('V', 'N', 'u'); // carries a float value despite its 'u'
inline constexpr uint32_t DeviceState = makeCode('D', 'N');
inline constexpr uint32_t FocusState = makeCode('C', 'N');
inline constexpr uint32_t RNMessage = makeCode('R', 'N');
inline constexpr uint32_t GetTraceWord = makeCode('#', 'g', '?');
inline constexpr uint32_t GetEventThreshold = makeCode('#', 'g', 'I');
inline constexpr uint32_t SetTraceWord = makeCode('#', 's', '?');
inline constexpr uint32_t SetEventThreshold = makeCode('#', 's', 'I');
inline constexpr uint32_t DeviceAdded = makeCode('D', 'N', '+');
inline constexpr uint32_t DeviceRemoved = makeCode('D', 'N', '-');
// A text to speak, sent to accessibility clients (its UTF-8 text in the string field).
inline constexpr uint32_t SpeechText = makeCode('A', 'z');

} // namespace Codes

// Four-character values inside payloads.
namespace FourCC {
inline constexpr uint32_t True = makeFourCC('t', 'r', 'u', 'e');
inline constexpr uint32_t MIDI = makeFourCC('M', 'I', 'D', 'I');        // device mode
inline constexpr uint32_t App = makeFourCC('A', 'P', 'P', ' ');         // device mode
inline constexpr uint32_t Primary = makeFourCC('p', 'r', 'm', 'y');     // client type
inline constexpr uint32_t MidiClient = makeFourCC('M', 'i', 'd', 'i');  // client type
inline constexpr uint32_t Start = makeFourCC('s', 't', 'r', 't');       // client mode during start-up
inline constexpr uint32_t Installed = makeFourCC('i', 'n', 's', 't');   // client mode afterwards
inline constexpr uint32_t FUsr = makeFourCC('F', 'U', 's', 'r');        // value id: store user data
inline constexpr uint32_t Keys = makeFourCC('K', 'e', 'y', 's');        // value id
inline constexpr uint32_t ClientCount = makeFourCC('#', 'C', 'l', 'n'); // value id: the device's client count
inline constexpr uint32_t AtClients = makeFourCC('@', 'C', 'l', 'n');   // value id
inline constexpr uint32_t EditorApplication = makeFourCC('O', 'v', 'M', 'M');
inline constexpr uint32_t MMap = makeFourCC('M', 'M', 'a', 'p'); // payload of Codes::TemplatesSaved
} // namespace FourCC

// The clients' four-character codes that both services use: a client's owner (the application that attached, or
// the service for its in-service clients), its serial (the in-service clients bring their own) and its type. The
// agent's own clients' codes are in OV/dawcontrol/Identifiers.h. kClientCodes lists each with its kind; codes of
// different kinds may share a value (the instance client's serial and type are both 'Inst'), codes of one kind
// never do.
namespace ClientCode {
// Owners.
inline constexpr uint32_t ServiceOwner = makeFourCC('S', 'r', 'v', 'c');
inline constexpr uint32_t KeyboardSoftware = makeFourCC('O', 'v', 'P', 'D');
inline constexpr uint32_t KeyboardSoftwareDemo = makeFourCC('O', 'D', 'P', 'D');
inline constexpr uint32_t GrooveBoxSoftware = makeFourCC('O', 'v', 'B', '2');
inline constexpr uint32_t GrooveBoxSoftwareDemo = makeFourCC('O', 'D', 'B', '2');
inline constexpr uint32_t Editor = FourCC::EditorApplication;
// Serials of the in-service clients.
inline constexpr uint32_t MappingSerial = makeFourCC('M', 'a', 'p', 'H');
inline constexpr uint32_t SleepSerial = makeFourCC('S', 'l', 'p', 'H');
inline constexpr uint32_t InstanceSerial = makeFourCC('I', 'n', 's', 't');
// Types.
inline constexpr uint32_t PrimaryType = FourCC::Primary;
inline constexpr uint32_t SecondaryType = makeFourCC('s', 'c', 'n', 'd'); // the agent's DAW clients
inline constexpr uint32_t MidiType = FourCC::MidiClient;
inline constexpr uint32_t MappingType = makeFourCC('S', 'M', 'a', 'p');
inline constexpr uint32_t SleepType = makeFourCC('S', 'l', 'e', 'p');
inline constexpr uint32_t InstanceType = makeFourCC('I', 'n', 's', 't');

// The maker's applications that open instances: the keyboard software and the groove-box software, each in its
// full and its demo edition.
constexpr bool isKeyboardSoftware(uint32_t owner) {
    return owner == KeyboardSoftware || owner == KeyboardSoftwareDemo;
}
constexpr bool isGrooveBoxSoftware(uint32_t owner) {
    return owner == GrooveBoxSoftware || owner == GrooveBoxSoftwareDemo;
}
constexpr bool isInstanceApplication(uint32_t owner) {
    return isKeyboardSoftware(owner) || isGrooveBoxSoftware(owner);
}

enum class Kind { Owner, Serial, Type };
struct Named {
    const char* name;
    Kind kind;
    uint32_t value;
};
inline constexpr Named kClientCodes[] = {
    {"ServiceOwner", Kind::Owner, ServiceOwner},
    {"KeyboardSoftware", Kind::Owner, KeyboardSoftware},
    {"KeyboardSoftwareDemo", Kind::Owner, KeyboardSoftwareDemo},
    {"GrooveBoxSoftware", Kind::Owner, GrooveBoxSoftware},
    {"GrooveBoxSoftwareDemo", Kind::Owner, GrooveBoxSoftwareDemo},
    {"Editor", Kind::Owner, Editor},
    {"MappingSerial", Kind::Serial, MappingSerial},
    {"SleepSerial", Kind::Serial, SleepSerial},
    {"InstanceSerial", Kind::Serial, InstanceSerial},
    {"PrimaryType", Kind::Type, PrimaryType},
    {"SecondaryType", Kind::Type, SecondaryType},
    {"MidiType", Kind::Type, MidiType},
    {"MappingType", Kind::Type, MappingType},
    {"SleepType", Kind::Type, SleepType},
    {"InstanceType", Kind::Type, InstanceType},
};

// The first code of the lists whose value an earlier code of the same kind has; null when no two codes of one kind
// share a value.
constexpr const Named* firstSharedValue(std::initializer_list<std::span<const Named>> lists) {
    const Named* shared = nullptr;
    std::size_t index = 0;
    for (const std::span<const Named> list : lists)
        for (const Named& code : list) {
            std::size_t earlier = 0;
            for (const std::span<const Named> other : lists)
                for (const Named& before : other)
                    if (earlier++ < index && shared == nullptr && before.kind == code.kind &&
                        before.value == code.value)
                        shared = &code;
            ++index;
        }
    return shared;
}
} // namespace ClientCode

// Connection error codes kept by a connection and sent by servers in an attach reply.
namespace ErrorCode {
inline constexpr uint32_t Communication = makeFourCC('e', 'c', 'o', 'm');
inline constexpr uint32_t UnknownController = makeFourCC('e', 'c', 't', 'l');
inline constexpr uint32_t UnknownRole = makeFourCC('e', 'r', 'o', 'l');
inline constexpr uint32_t ObsoleteApi = makeFourCC('o', 'a', 'p', 'i');
inline constexpr uint32_t ServiceNotFound = makeFourCC('s', 'n', 'f', 'd');
inline constexpr uint32_t UnsupportedApi = makeFourCC('u', 'a', 'p', 'i');
inline constexpr uint32_t VersionTooOld = makeFourCC('v', 'e', 'r', 's');
inline constexpr uint32_t UnknownClientId = makeFourCC('e', 'c', 'i', 'd');
} // namespace ErrorCode

} // namespace OV::QHL2
