#include "OV/QHL2/ProxyInterfaces.h"

namespace OV::QHL2::Interfaces {

// Out of line on purpose: a second definition of these classes elsewhere fails the link instead of mixing layouts.
LEDDisplay::~LEDDisplay() = default;
LevelMeter::~LevelMeter() = default;

} // namespace OV::QHL2::Interfaces
