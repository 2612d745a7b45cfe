#pragma once

// The keys of the key-zone editor: the six key shapes a note can have, and the pixel rules that turn a key picture
// into the key of a zone (its light guide in the zone's colour, the selection marker, the hover tint and the grey of
// a zone that is off or transposed out of the MIDI range).

#include <cstdint>

namespace OV::UIA {
class Picture;
}

namespace OV::PlenaraDirixKeys {

// By the black keys next to a white key.
enum class KeyType : int {
    WhiteLeftMost = 0,  // note 0
    WhiteR = 1,         // a black key on its right only
    WhiteL = 2,         // a black key on its left only
    WhiteRightMost = 3, // note 127
    WhiteB = 4,         // between two black keys
    Black = 5,
};
inline constexpr int kKeyTypeCount = 6;

// The shape of a note of a keyboard of keyCount keys; notes 0 and 127 take their own shapes first, and a white key
// between two black keys that is the keyboard's last key has a black key on its left only.
KeyType keyTypeOfNote(int note, int keyCount);

// How one key is drawn.
struct KeyLook {
    // 0xAARRGGBB; only its colour channels are used.
    std::uint32_t colour = 0;
    bool tint = false;
    bool grey = false;
    bool marker = false;
};

// The light guide of every zone key and the colours the looks are made of.
inline constexpr std::uint32_t kGreyGuide = 0xFFB3B3B3;
inline constexpr std::uint32_t kMarkerColour = 0xFFCC0000;
inline constexpr std::uint32_t kNoZoneColour = 0xFFB0B0B0;

// Renders the key picture into the scratch picture: the scratch is cleared to 0, the key copied to its top-left
// corner, then, pixel by pixel: rows 1-7 that are exactly opaque white take the light-guide colour; with the marker
// the scratch's last four rows become the marker colour; otherwise, with tint or grey, the pixels of rows 9 to the
// key's height - 6 that are not fully transparent (except column 0 of the leftmost key and the last column of the
// rightmost one) are veiled in white (grey, opacity 217) and then tinted with the colour (opacity 52). An opaque
// pixel mixes in 256ths; one with alpha is composited by the straight-alpha source-over rule. A key picture drawn
// for a larger scale names each of those rows and columns scale times (rows 2-15 at scale 2, and so on).
void renderKey(UIA::Picture& scratch, const UIA::Picture& key, KeyType type, const KeyLook& look,
               std::int32_t scale = 1);

// The scratch picture grown to hold the key picture: width and height each to the larger of the two.
void growScratch(UIA::Picture& scratch, const UIA::Picture& key);

} // namespace OV::PlenaraDirixKeys
