#pragma once

// The application base of the programs built on the widget library: the UI layer's application object, so far
// with nothing added. A program's application derives from it, which keeps one place between the layer's
// application and the program's own for what the widget library will need of the application.

#include "OV/UIA/Application.h"

namespace OV::QWL {

class App : public UIA::Application {
public:
    App() = default;
    ~App() override = default;
};

} // namespace OV::QWL
