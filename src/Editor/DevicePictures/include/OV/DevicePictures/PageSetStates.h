#pragma once

// How a device picture shows the state of its model's page sets, the same in the editor's main window and in the
// pictures drawn without it: a page set's page widget (its page menu) shows only while the page set is enabled, with
// the name of the current page, and the controls of the page set are labelled anew. A picture that takes controls
// over by its page widget shows them again while the page set is off. UI thread only.

#include <cstdint>
#include <string>

namespace OV {

class ControllerWidget;
class Model;

// One page set's state: the picture refreshed, its page widget shown or hidden and named, the set's labels anew.
void showPageSetState(ControllerWidget& picture, std::uint32_t pageSet, bool enabled, const std::string& pageName);

// The state of every page set the model shows (visible, with room for pages), as the editor's page panels show it
// when a template is chosen: enabled or not, named after the current page.
void showPageSetStates(ControllerWidget& picture, const Model& model);

} // namespace OV
