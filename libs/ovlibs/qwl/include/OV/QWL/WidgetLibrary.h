#pragma once

// Process-wide state of the widget library that the UI thread keeps: the list of living panes and the error sinks
// through which every library message (missing resources, style-sheet errors, layout contradictions) leaves the
// library. Neither is locked: both belong to the UI thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OV::QWL {

class Pane;

// Starts the library: the region-node pool and the resource container with its default style sheet. Called once,
// before any widget exists; a second call while the library runs is an assertion failure that ends the process.
void Init_QWL();
// Ends the library: the container with its sheets, fonts and pictures. Every widget must be gone before.
void shutdownWidgetLibrary();
bool isWidgetLibraryInitialised();
// Design mode takes resources from a "skin" folder; only the first resource request looks at it.
void setDesignMode(bool designMode);
bool isDesignMode();

// Appends the pane; every Pane registers itself when it is made.
void registerPane(Pane* pane);
// Removes every occurrence of the pane, keeping the others in order.
void unregisterPane(Pane* pane);
// Living panes in creation order.
const std::vector<Pane*>& registeredPanes();

using ErrorSink = std::function<void(const std::string& message)>;
// Identifies one added sink; 0 is never handed out.
using ErrorSinkToken = std::uint64_t;

// Sinks are called in the order they were added. An empty callable is not added (the answer is 0).
ErrorSinkToken addErrorSink(ErrorSink sink);
// False when no sink has that token.
bool removeErrorSink(ErrorSinkToken token);
// Calls every sink with its own copy of the message; dropped while there is none.
void reportWidgetLibraryError(const std::string& message);

} // namespace OV::QWL
