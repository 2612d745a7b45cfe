#pragma once

// Style sheets cache which rules match a widget. A widget whose place in the tree, name or properties change drops
// its entries so that the next style application matches it anew.

#include "OV/GP/InternedString.h"

namespace OV::QWL {

class Widget;

// Drops the widget's entry from every style sheet's match cache.
void forgetStyleMatches(const Widget& widget);
// A widget that goes away: its computed style and its entries in every match cache.
void forgetWidgetStyle(const Widget& widget);
// Whether the main sheet reads the attribute on an ancestor of a styled widget (true without a library).
bool styleReadsOnAncestors(GP::InternedString attribute);
// A widget about to be shown: the main sheet's imports that wait for its id are read, and its pane's tree is then
// styled again, since their rules may style any widget.
void readStylesShownWith(const Widget& widget);

} // namespace OV::QWL
