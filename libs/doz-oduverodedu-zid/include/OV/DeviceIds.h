#pragma once

// The maker's USB identities and driver interface identifiers, in one place. Every program, the simulated device
// bus and the user-space drivers include this header, so a real device's ids replace these values here alone.
// The values are our own: each product id is unique and nonzero, each driver interface text is a braced GUID.

#include <cstdint>
#include <string_view>

namespace OV::DeviceIds {

// USB vendor id of the maker; every product below answers with it.
inline constexpr std::uint16_t kVendorId = 0xF7A1;

// The maker's three-byte system-exclusive manufacturer id (first byte 0), as SysExRecord carries it: the id that
// the device proxies put after F0, that the groove-box device commands carry and that host feedback must name.
inline constexpr std::uint32_t kSysExManufacturerId = 0x004F56;

// USB product ids, one per product.
namespace Product {
inline constexpr std::uint16_t kOrbel2DJ = 0x1104;           // Orbel 2 DJ
inline constexpr std::uint16_t kOrbel4DJ = 0x1105;           // Orbel 4 DJ
inline constexpr std::uint16_t kOrbel8DJ = 0x1106;           // Orbel 8 DJ
inline constexpr std::uint16_t kAudioDirix1 = 0x1107;        // Audio Dirix 1
inline constexpr std::uint16_t kChordaneMobileIO = 0x1108;   // Chordane Mobile I/O
inline constexpr std::uint16_t kChordaneSessionIO = 0x1109;  // Chordane Session I/O
inline constexpr std::uint16_t kPlenaraAudio1 = 0x110A;      // Plenara Audio 1
inline constexpr std::uint16_t kPlenaraAudio2 = 0x110B;      // Plenara Audio 2
inline constexpr std::uint16_t kPlenaraAudio6 = 0x110C;      // Plenara Audio 6
inline constexpr std::uint16_t kPlenaraAudio6MK2 = 0x110D;   // Plenara Audio 6 MK2
inline constexpr std::uint16_t kPlenaraDirixS25MK1 = 0x110E; // Plenara Dirix S25 MK1
inline constexpr std::uint16_t kPlenaraDirixS49MK1 = 0x110F; // Plenara Dirix S49 MK1
inline constexpr std::uint16_t kPlenaraDirixS61MK1 = 0x1110; // Plenara Dirix S61 MK1
inline constexpr std::uint16_t kPlenaraDirixS88MK1 = 0x1111; // Plenara Dirix S88 MK1
inline constexpr std::uint16_t kPlenaraDirixS49MK2 = 0x1112; // Plenara Dirix S49 MK2
inline constexpr std::uint16_t kPlenaraDirixS61MK2 = 0x1113; // Plenara Dirix S61 MK2
inline constexpr std::uint16_t kPlenaraDirixS88MK2 = 0x1114; // Plenara Dirix S88 MK2
inline constexpr std::uint16_t kPlenaraDirixS49MK3 = 0x1115; // Plenara Dirix S49 MK3
inline constexpr std::uint16_t kPlenaraDirixS61MK3 = 0x1116; // Plenara Dirix S61 MK3
inline constexpr std::uint16_t kPlenaraDirixS88MK3 = 0x1117; // Plenara Dirix S88 MK3
inline constexpr std::uint16_t kPlenaraDirixA25 = 0x1118;    // Plenara Dirix A25
inline constexpr std::uint16_t kPlenaraDirixA49 = 0x1119;    // Plenara Dirix A49
inline constexpr std::uint16_t kPlenaraDirixA61 = 0x111A;    // Plenara Dirix A61
inline constexpr std::uint16_t kPlenaraDirixM = 0x111B;      // Plenara Dirix M
inline constexpr std::uint16_t kZeffa1Controller = 0x111C;   // Zeffa 1 Controller
inline constexpr std::uint16_t kZeffa2Controller = 0x111D;   // Zeffa 2 Controller
inline constexpr std::uint16_t kBrakkaMK1 = 0x111E;          // Brakka MK1
inline constexpr std::uint16_t kBrakkaMK2 = 0x111F;          // Brakka MK2
inline constexpr std::uint16_t kBrakkaMK3 = 0x1120;          // Brakka MK3
inline constexpr std::uint16_t kBrakkaRove = 0x1121;         // Brakka Rove
inline constexpr std::uint16_t kBrakkaRoveQuill = 0x1122;    // Brakka Rove Quill
inline constexpr std::uint16_t kBrakkaQuillMK1 = 0x1123;     // Brakka Quill MK1
inline constexpr std::uint16_t kBrakkaQuillMK2 = 0x1124;     // Brakka Quill MK2
inline constexpr std::uint16_t kBrakkaQuillMK3 = 0x1125;     // Brakka Quill MK3
inline constexpr std::uint16_t kBrakkaPlus = 0x1126;         // Brakka Plus
inline constexpr std::uint16_t kBrakkaStudio = 0x1127;       // Brakka Studio
inline constexpr std::uint16_t kVQ3305 = 0x1128;             // VQ3305
inline constexpr std::uint16_t kTolvoDirix2 = 0x1129;        // Tolvo Dirix 2
inline constexpr std::uint16_t kTolvoDirix3 = 0x112A;        // Tolvo Dirix 3
inline constexpr std::uint16_t kSpindraAudio2MK1 = 0x112B;   // Spindra Audio 2 MK1
inline constexpr std::uint16_t kSpindraAudio2MK2 = 0x112C;   // Spindra Audio 2 MK2
inline constexpr std::uint16_t kSpindraAudio6 = 0x112D;      // Spindra Audio 6
inline constexpr std::uint16_t kSpindraAudio10 = 0x112E;     // Spindra Audio 10
inline constexpr std::uint16_t kSpindraDirixD2 = 0x112F;     // Spindra Dirix D2
inline constexpr std::uint16_t kSpindraDirixF1 = 0x1130;     // Spindra Dirix F1
inline constexpr std::uint16_t kSpindraDirixS2MK2 = 0x1132;  // Spindra Dirix S2 MK2
inline constexpr std::uint16_t kSpindraDirixS2MK3 = 0x1133;  // Spindra Dirix S2 MK3
inline constexpr std::uint16_t kSpindraDirixS3 = 0x1134;     // Spindra Dirix S3
inline constexpr std::uint16_t kSpindraDirixS4MK1 = 0x1135;  // Spindra Dirix S4 MK1
inline constexpr std::uint16_t kSpindraDirixS4MK2 = 0x1136;  // Spindra Dirix S4 MK2
inline constexpr std::uint16_t kSpindraDirixV4AD3 = 0x1137;  // Spindra Dirix V4 AD3
inline constexpr std::uint16_t kSpindraDirixS5 = 0x1138;     // Spindra Dirix S5
inline constexpr std::uint16_t kSpindraDirixS8 = 0x1139;     // Spindra Dirix S8
inline constexpr std::uint16_t kSpindraDirixX1MK1 = 0x113A;  // Spindra Dirix X1 MK1
inline constexpr std::uint16_t kSpindraDirixX1MK2 = 0x113B;  // Spindra Dirix X1 MK2
inline constexpr std::uint16_t kSpindraDirixX1MK3 = 0x113C;  // Spindra Dirix X1 MK3
inline constexpr std::uint16_t kSpindraDirixZ1 = 0x113D;     // Spindra Dirix Z1
inline constexpr std::uint16_t kSpindraDirixZ2 = 0x113E;     // Spindra Dirix Z2
inline constexpr std::uint16_t kKestrelEval = 0x113F;        // Kestrel Eval
// The first S2 also answers to an alias id, its own id minus one, which no other product may carry: the device
// manager maps the alias to the S2 and announces the S2 under it.
inline constexpr std::uint16_t kSpindraDirixS2MK1 = 0x1141;      // Spindra Dirix S2 MK1
inline constexpr std::uint16_t kSpindraDirixS2MK1Alias = 0x1140; // its alias
static_assert(kSpindraDirixS2MK1Alias == kSpindraDirixS2MK1 - 1);
} // namespace Product

// Interface identifiers of the maker's drivers. G1 to G39 name the per-product driver interfaces; a label used by
// several products (the same driver serving a family) is one text.
namespace DriverGuid {
inline constexpr std::string_view kG1 = "{7E3A91C4-2B6F-4D58-9A10-000000000001}";
inline constexpr std::string_view kG2 = "{7E3A91C4-2B6F-4D58-9A10-000000000002}";
inline constexpr std::string_view kG3 = "{7E3A91C4-2B6F-4D58-9A10-000000000003}";
inline constexpr std::string_view kG4 = "{7E3A91C4-2B6F-4D58-9A10-000000000004}";
inline constexpr std::string_view kG5 = "{7E3A91C4-2B6F-4D58-9A10-000000000005}";
inline constexpr std::string_view kG6 = "{7E3A91C4-2B6F-4D58-9A10-000000000006}";
inline constexpr std::string_view kG7 = "{7E3A91C4-2B6F-4D58-9A10-000000000007}";
inline constexpr std::string_view kG8 = "{7E3A91C4-2B6F-4D58-9A10-000000000008}";
inline constexpr std::string_view kG9 = "{7E3A91C4-2B6F-4D58-9A10-000000000009}";
inline constexpr std::string_view kG10 = "{7E3A91C4-2B6F-4D58-9A10-00000000000A}";
inline constexpr std::string_view kG11 = "{7E3A91C4-2B6F-4D58-9A10-00000000000B}";
inline constexpr std::string_view kG12 = "{7E3A91C4-2B6F-4D58-9A10-00000000000C}";
inline constexpr std::string_view kG13 = "{7E3A91C4-2B6F-4D58-9A10-00000000000D}";
inline constexpr std::string_view kG14 = "{7E3A91C4-2B6F-4D58-9A10-00000000000E}";
inline constexpr std::string_view kG15 = "{7E3A91C4-2B6F-4D58-9A10-00000000000F}";
inline constexpr std::string_view kG16 = "{7E3A91C4-2B6F-4D58-9A10-000000000010}";
inline constexpr std::string_view kG17 = "{7E3A91C4-2B6F-4D58-9A10-000000000011}";
inline constexpr std::string_view kG18 = "{7E3A91C4-2B6F-4D58-9A10-000000000012}";
inline constexpr std::string_view kG19 = "{7E3A91C4-2B6F-4D58-9A10-000000000013}";
inline constexpr std::string_view kG20 = "{7E3A91C4-2B6F-4D58-9A10-000000000014}";
inline constexpr std::string_view kG21 = "{7E3A91C4-2B6F-4D58-9A10-000000000015}";
inline constexpr std::string_view kG22 = "{7E3A91C4-2B6F-4D58-9A10-000000000016}";
inline constexpr std::string_view kG23 = "{7E3A91C4-2B6F-4D58-9A10-000000000017}";
inline constexpr std::string_view kG24 = "{7E3A91C4-2B6F-4D58-9A10-000000000018}";
inline constexpr std::string_view kG25 = "{7E3A91C4-2B6F-4D58-9A10-000000000019}";
inline constexpr std::string_view kG26 = "{7E3A91C4-2B6F-4D58-9A10-00000000001A}";
inline constexpr std::string_view kG27 = "{7E3A91C4-2B6F-4D58-9A10-00000000001B}";
inline constexpr std::string_view kG28 = "{7E3A91C4-2B6F-4D58-9A10-00000000001C}";
inline constexpr std::string_view kG29 = "{7E3A91C4-2B6F-4D58-9A10-00000000001D}";
inline constexpr std::string_view kG30 = "{7E3A91C4-2B6F-4D58-9A10-00000000001E}";
inline constexpr std::string_view kG31 = "{7E3A91C4-2B6F-4D58-9A10-00000000001F}";
inline constexpr std::string_view kG32 = "{7E3A91C4-2B6F-4D58-9A10-000000000020}";
inline constexpr std::string_view kG33 = "{7E3A91C4-2B6F-4D58-9A10-000000000021}";
inline constexpr std::string_view kG34 = "{7E3A91C4-2B6F-4D58-9A10-000000000022}";
inline constexpr std::string_view kG35 = "{7E3A91C4-2B6F-4D58-9A10-000000000023}";
inline constexpr std::string_view kG36 = "{7E3A91C4-2B6F-4D58-9A10-000000000024}";
inline constexpr std::string_view kG37 = "{7E3A91C4-2B6F-4D58-9A10-000000000025}";
inline constexpr std::string_view kG38 = "{7E3A91C4-2B6F-4D58-9A10-000000000026}";
inline constexpr std::string_view kG39 = "{7E3A91C4-2B6F-4D58-9A10-000000000027}";
} // namespace DriverGuid

// The fixed interfaces of the maker's current USB driver that the magic identifiers stand for: its
// firmware-update capable devices ("ovdfu-guid-magic"), a second interface no product of the catalog names
// ("oviap-guid-magic"), and the interface through which screen data is written in bulk ("ovbd-guid-magic").
inline constexpr std::string_view kOvdfuInterfaceGuid = "{7E3A91C4-2B6F-4D58-9A20-000000000001}";
inline constexpr std::string_view kOviapInterfaceGuid = "{7E3A91C4-2B6F-4D58-9A20-000000000002}";
inline constexpr std::string_view kOvbdInterfaceGuid = "{7E3A91C4-2B6F-4D58-9A20-000000000003}";

// The query interface through which the function of a keyboard's MIDI child device reaches the keyboard's driver.
inline constexpr std::string_view kMidiQueryInterfaceGuid = "{7E3A91C4-2B6F-4D58-9A30-000000000001}";

// A product of the maker whose display interface takes bulk screen data without a device-mode query; no product
// of the catalog carries it.
inline constexpr std::uint16_t kBulkDisplayProductId = 0x11F0;

// Class name under which the older audio driver publishes its devices on the other desktop system; one name is
// shared by every product of that driver.
inline constexpr std::string_view kLegacyAudioClassName = "OVLegacyAudioDevice";

} // namespace OV::DeviceIds
