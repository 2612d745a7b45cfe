#pragma once

// Small builders the inspector's widgets and panels share: bars and labels as they set them up, and the groups of
// message types their rules name.

#include "OV/QWL/Bar.h"

#include <cstdint>
#include <memory>
#include <string>

namespace OV::QWL {
class Label;
}

namespace OV::Inspector {

// How a new bar takes its size from its children.
enum class Sizing { None, Length, Breadth, Size };

std::shared_ptr<QWL::Bar> makeBar(int32_t direction, Sizing sizing);
std::shared_ptr<QWL::Label> makeLabel(const std::string& text, const char* styleName);

// MCU Button .. MCU Wheel (16-20).
bool isMcuType(int32_t type);
// Start, Continue, Stop (250-252).
bool isTransportType(int32_t type);
// Note, Poly Pressure and Control Change: the types that carry a note or controller number.
bool isNumberedType(int32_t type);
// Pitchbend and Song Position, the types of 14-bit values.
bool isWideType(int32_t type);

} // namespace OV::Inspector
