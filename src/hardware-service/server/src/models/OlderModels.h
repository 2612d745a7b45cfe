#pragma once

// The models on the maker's own USB driver of the older line: the audio interface's controller, the pedal boards
// (two variants of one class) and the Zeffa controllers (two variants of one class).

#include "controllers/FX2Controller.h"
#include "models/ModelInterfaces.h"

namespace OV::QHL2 {
namespace AD1 {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 4>;
}
namespace Chordane {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 9>;
}
namespace ZEFFA {
template <class Base> using InterfaceImpl = SERVER::ModelInterfaceImpl<Base, 32>;
}
} // namespace OV::QHL2

namespace OV::QHL2::SERVER {

class AudioDirix1 : public AD1::InterfaceImpl<FX2Controller> {
public:
    AudioDirix1();
};

namespace Chordane {
class Controller : public QHL2::Chordane::InterfaceImpl<FX2Controller> {
protected:
    explicit Controller(const char* className);
};
} // namespace Chordane

class TolvoControl2 : public Chordane::Controller {
public:
    TolvoControl2();
};

class TolvoControl3 : public Chordane::Controller {
public:
    TolvoControl3();
};

namespace ZEFFA {
class Controller : public QHL2::ZEFFA::InterfaceImpl<FX2Controller> {
public:
    // The dual-byte encoder decoders' movement threshold of the Zeffa models.
    uint32_t getERPThreshold() const override { return 9; }
    // Waits two seconds for the unit to settle, then the driver-device steps.
    void startDevice() override;

protected:
    explicit Controller(const char* className);
};
} // namespace ZEFFA

class Zeffa1Dirix : public ZEFFA::Controller {
public:
    Zeffa1Dirix();
};

class Zeffa2Dirix : public ZEFFA::Controller {
public:
    Zeffa2Dirix();
};

} // namespace OV::QHL2::SERVER
