#pragma once

// Where the controller models keep their settings in the device's own memory: one user block per model, read as
// consecutive feature reports (0xD0, 0xD1 ...) or as blocks of the driver device's memory, with an id word or a
// header at its start, the potentiometer calibrations at fixed places, and per model a few more values.

#include <cstdint>
#include <span>
#include <string_view>

namespace OV::QHL2::SERVER::UserData {

inline constexpr int16_t kNone = -1;

enum class Identity : uint8_t {
    Id,     // bytes 0-3: product id << 16 | kind << 8 | version, little-endian
    Header, // bytes 0-1: 01 00
};
enum class Transport : uint8_t {
    FeatureReports, // ids from 0xD0, partSize data bytes each
    MemoryBlocks,   // the driver device's memory from block 0
};
enum class LEDLevelForm : uint8_t {
    None,
    Scaled,    // on and off bytes through LEDsV1::setLevels with the layout's factor
    FromRange, // two bytes through LEDsV1::setLevelsFromRange
};

// Consecutive calibration entries starting at offset: potentiometer pots[k] at offset + k x entry size.
struct PotEntries {
    std::span<const uint8_t> pots;
    uint16_t offset = 0;
};

// The texts a model logs (as its class name's trace category).
enum class ReadFailureText : uint8_t {
    UserData,
    Data,
    None
};                                                        // "Error reading user data from device", "Error reading data"
enum class WriteFailureText : uint8_t { Data, ToDevice }; // "Error writing data to device", "Error writing to device"
enum class UnchangedText : uint8_t { Note, Error, None }; // "User data not written because ..."

struct UserBlockLayout {
    std::string_view className;
    uint16_t productId = 0;
    Identity identity = Identity::Id;
    uint8_t version = 0; // written by the id normalisation
    bool rejectVersionZero = false;
    Transport transport = Transport::FeatureReports;
    uint16_t size = 0;             // block bytes
    uint16_t partSize = 32;        // bytes per report (the memory is read and written whole)
    bool bigEndian = false;        // calibration values
    bool emptyMeansNoData = false; // FF FF at the start: no user data, nothing applied, nothing logged
    bool buildFromFF = false;      // the write starts from 0xFF, not from the stored copy
    bool writeEveryTime = false;   // written whole at every write, without comparing (keeps no copy)
    uint16_t keptSize = 0;         // bytes of the stored copy that are written back (the rest written as 0)
    int16_t unwrittenPart = kNone; // a part that is read and kept but never written
    PotEntries triples;            // minimum, centre, maximum
    PotEntries pairs;              // minimum, maximum
    int16_t unitOffset = kNone;
    uint8_t unitMaximum = 0; // a larger stored number reads as 0
    LEDLevelForm ledLevels = LEDLevelForm::None;
    int16_t ledOnOffset = kNone;
    int16_t ledOffOffset = kNone;
    float ledFactor = 1.0f;
    int16_t deckModeOffset = kNone;
    int16_t backlightOffset = kNone;          // groove boxes: read and written
    uint8_t backlightStart = 0;               // what a read sets the backlight to before it applies the byte
    int16_t screenBacklightOffset = kNone;    // written only
    int16_t contrast1Offset = kNone;          // written only
    int16_t contrast2Offset = kNone;          // written only
    int16_t displayCalibrationOffset = kNone; // written only, 3 bytes per screen
    uint8_t displayCalibrationScreens = 0;
    int16_t padFlagOffset = kNone;        // read: non-zero enables the pad compensation; written 0xFF
    int16_t padCurveOffset = kNone;       // 0-6
    int16_t padSensitivityOffset = kNone; // 16-bit little-endian, 0-1000
    int16_t etsnOffset = kNone;           // 0-7
    int16_t jogOffset = kNone;            // deck 1 baseline and top, deck 2 four bytes later, big-endian
    int16_t jogMarkerOffset = kNone;      // deck 1, deck 2 the next byte
    ReadFailureText readFailure = ReadFailureText::UserData;
    WriteFailureText writeFailure = WriteFailureText::Data;
    UnchangedText unchanged = UnchangedText::Note;
    bool badHeaderLogged = false; // "Invalid data (header 0x%02X, version %d)"
};

std::span<const UserBlockLayout> userBlockLayouts();
const UserBlockLayout* findUserBlockLayout(std::string_view className);

} // namespace OV::QHL2::SERVER::UserData
