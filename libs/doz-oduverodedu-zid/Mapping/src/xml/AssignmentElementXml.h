#pragma once

// One assignment element read with the attributes its reader found already: a map reader matches the elements to
// its assignments by "id" and hands the attributes on, so that they are looked up once. Kept out of the public
// headers.

#include "OV/QHL2/Assignment.h"

#include "OV/QHL2/XmlNode.h"

namespace OV::QHL2 {

// The attributes of an assignment element; of several with one name the first counts, as a lookup by name finds
// it. Null where the element has none.
struct AssignmentAttributes {
    XmlAttribute id;
    XmlAttribute version;
    XmlAttribute ticks;
    XmlAttribute subtype;
    // Set by a reader that found the assignment by this "id": the assignment's id is known to be the same.
    bool idMatched = false;
};

// One walk over the element's attributes.
AssignmentAttributes assignmentAttributesOf(XmlNode element);

// readAssignmentXml with the element's attributes found by assignmentAttributesOf.
bool readAssignmentElementXml(Assignment& assignment, XmlNode element, const AssignmentAttributes& attributes,
                              bool withValues, bool allowRetype);

} // namespace OV::QHL2
