#pragma once

// The text shortenings that display labels paint their texts through (Label::setTextTransform): the text that
// fits the width unchanged, else shortened with "...".

#include <cstdint>
#include <string>

namespace OV::UIA {
class Font;
}

namespace OV::dawcontrol::hw::gui {

// Keeps the text's head and tail and puts "..." between them.
void ellipsizeMiddle(std::string& shown, const std::string& text, std::int32_t width, const UIA::Font& font);
// Shortens each word (camel-cased first), then cuts.
void abbreviateWords(std::string& shown, const std::string& text, std::int32_t width, const UIA::Font& font);

} // namespace OV::dawcontrol::hw::gui
