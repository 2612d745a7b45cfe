#pragma once

// Text transforms measured with a font: OV::GP::TextTransform::apply (text, font, width) shortens a label with the
// font's own widths. Including this header brings both the transform and the font.

#include "OV/GP/TextTransform.h"
#include "OV/UIA/Font.h"
