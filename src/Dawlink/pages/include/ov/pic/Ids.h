#pragma once

// The page framework's ids: page, view, parameter, text and value ids are interned strings, compared by identity.
// Every table of the framework is ordered by the handle, not by the text.

#include "OV/GP/InternedString.h"

#include <functional>

namespace ov::pic {

using InternedString = OV::GP::InternedString;

struct IdOrder {
    bool operator()(InternedString a, InternedString b) const {
        return std::less<const OV::GP::InternNode*>()(a.node(), b.node());
    }
};

} // namespace ov::pic
