#pragma once

// Style sheets cache which rules match a widget. A widget whose place in the tree, name or properties change drops
// its entries so that the next style application matches it anew.

namespace OV::QWL {

class Widget;

// Drops the widget's entry from every style sheet's match cache. No sheet caches matches yet: the style-sheet
// model fills this in.
inline void forgetStyleMatches(Widget& /*widget*/) {}

} // namespace OV::QWL
