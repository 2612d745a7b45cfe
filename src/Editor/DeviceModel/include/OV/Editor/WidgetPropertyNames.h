/*
 * Builds one shared set of interned property handles and gathers them in the array kAll. The
 * variables are inline, so the units that include this header share one object per name. Their
 * values come from make, which runs during static initialisation, and kAll copies them, so it has
 * to stay below the constants it lists. A name added here needs an entry in kAll and a higher
 * count: an entry beyond the stated size does not compile.
 */
#pragma once

// The names under which widgets carry text properties that style sheets test ("Bar#AssignableButton[selected=true]")
// and code reads back. Each is an interned handle made at start-up; equal texts give equal handles in every unit,
// so a widget's property map is keyed by identity.

#include "OV/GP/InternedString.h"

#include <array>
#include <string_view>

namespace OV::WidgetPropertyNames {

// Passes the pointer together with the length, so the view does not need a terminating zero.
inline GP::InternedString make(std::string_view text) {
    return GP::InternedString::fromText(text.data(), text.size());
}

// From here down, each text repeats its identifier letter for letter, with capitals as they stand
// (ShowActive, but asTransport). Style sheets test the text, so changing it in one place only
// would leave their selectors without a match.
inline const GP::InternedString ShowActive = make("ShowActive");
inline const GP::InternedString asTransport = make("asTransport");
inline const GP::InternedString AssignmentId = make("AssignmentId");
inline const GP::InternedString DeviceModel = make("DeviceModel");
inline const GP::InternedString dimension = make("dimension");
inline const GP::InternedString editingActive = make("editingActive");
inline const GP::InternedString extended = make("extended");
inline const GP::InternedString forController = make("forController");
inline const GP::InternedString hasBigValues = make("hasBigValues");
inline const GP::InternedString hasImage = make("hasImage");
inline const GP::InternedString hasMenu = make("hasMenu");
inline const GP::InternedString ignoreWidget = make("ignoreWidget");
inline const GP::InternedString index = make("index");
inline const GP::InternedString isFinished = make("isFinished");
inline const GP::InternedString isHighlighted = make("isHighlighted");
inline const GP::InternedString isMarked = make("isMarked");
inline const GP::InternedString isMiddle = make("isMiddle");
inline const GP::InternedString isRight = make("isRight");
inline const GP::InternedString isTopButton = make("isTopButton");
inline const GP::InternedString isTransport = make("isTransport");
inline const GP::InternedString mouseInput = make("mouseInput");
inline const GP::InternedString page = make("page");
inline const GP::InternedString PageEnabled = make("PageEnabled");
inline const GP::InternedString pageSet = make("pageSet");
inline const GP::InternedString section = make("section");
inline const GP::InternedString selected = make("selected");
inline const GP::InternedString shape = make("shape");
// The last of 28 constants, matching the 28 entries in kAll.
inline const GP::InternedString showExtraColor = make("showExtraColor");

// Every name, in the order above.
inline const std::array<GP::InternedString, 28> kAll = {
    ShowActive,    asTransport,  AssignmentId, DeviceModel, dimension,    editingActive, extended,
    forController, hasBigValues, hasImage,     hasMenu,     ignoreWidget, index,         isFinished,
    isHighlighted, isMarked,     isMiddle,     isRight,     isTopButton,  isTransport,   mouseInput,
    page,          PageEnabled,  pageSet,      section,     selected,     shape,         showExtraColor};

} // namespace OV::WidgetPropertyNames
