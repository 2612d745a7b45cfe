#include "models/DJModels.h"

#include "OV/QHL2/MessageCodes.h"

#include "controllers/ControlCounts.h"
#include "devices/SpindraDevices.h"
#include "hooks/JogMessages.h"

#include <array>

namespace OV::QHL2::SERVER {

namespace {

const ModelEntry& row(const char* className) {
    return catalogueRow(className);
}

} // namespace

SpindraDirixD2::SpindraDirixD2()
    : WithModelScreens(ScreenGeometry{480, 272, 96, 1}, row("SpindraDirixD2"),
                       toModelDescription(row("SpindraDirixD2").counts), row("SpindraDirixD2").name) {}

SpindraDirixF1::SpindraDirixF1()
    : ModelInterfaceImpl(row("SpindraDirixF1"), toModelDescription(row("SpindraDirixF1").counts),
                         row("SpindraDirixF1").name) {}

SpindraDirixS2MK1::SpindraDirixS2MK1()
    : ModelInterfaceImpl(row("SpindraDirixS2MK1"), toModelDescription(row("SpindraDirixS2MK1").counts),
                         row("SpindraDirixS2MK1").name) {}

SpindraDirixS2MK2::SpindraDirixS2MK2()
    : ModelInterfaceImpl(row("SpindraDirixS2MK2"), toModelDescription(row("SpindraDirixS2MK2").counts),
                         row("SpindraDirixS2MK2").name) {}

SpindraDirixS4MK2::SpindraDirixS4MK2()
    : ModelInterfaceImpl(row("SpindraDirixS4MK2"), toModelDescription(row("SpindraDirixS4MK2").counts),
                         row("SpindraDirixS4MK2").name) {}

SpindraDirixS5::SpindraDirixS5()
    : WithModelScreens(ScreenGeometry{480, 272, 96, 2}, row("SpindraDirixS5"),
                       toModelDescription(row("SpindraDirixS5").counts), row("SpindraDirixS5").name) {}

SpindraDirixS8::SpindraDirixS8()
    : WithModelScreens(ScreenGeometry{480, 272, 96, 2}, row("SpindraDirixS8"),
                       toModelDescription(row("SpindraDirixS8").counts), row("SpindraDirixS8").name) {}

SpindraDirixX1MK2::SpindraDirixX1MK2()
    : ModelInterfaceImpl(row("SpindraDirixX1MK2"), toModelDescription(row("SpindraDirixX1MK2").counts),
                         row("SpindraDirixX1MK2").name) {}

SpindraDirixZ1::SpindraDirixZ1()
    : ModelInterfaceImpl(row("SpindraDirixZ1"), toModelDescription(row("SpindraDirixZ1").counts),
                         row("SpindraDirixZ1").name) {}

SpindraDirixZ2::SpindraDirixZ2()
    : ModelInterfaceImpl(row("SpindraDirixZ2"), toModelDescription(row("SpindraDirixZ2").counts),
                         row("SpindraDirixZ2").name) {
    installMixerOutput();
}

SpindraDirixS4MK1::SpindraDirixS4MK1() : ModelInterfaceImpl(row("SpindraDirixS4MK1"), row("SpindraDirixS4MK1")) {}

uint32_t SpindraDirixS4MK1::footswitchMode() const {
    const auto mode = keptValue(makeFourCC('F', 'S', 'M', 'd')); // the stored setting, or a client's
    return mode && *mode != 0 ? 1 : 0;
}

void SpindraDirixS4MK1::prepareDevice(const std::string& path) {
    waitForDevice(std::chrono::seconds(1));
    ModelInterfaceImpl::prepareDevice(path);
}

SpindraDirixX1MK1::SpindraDirixX1MK1() : ModelInterfaceImpl(row("SpindraDirixX1MK1"), row("SpindraDirixX1MK1")) {}

void SpindraDirixX1MK1::refreshOutputs() {
    clearAll();
    if (Outputs::LEDOutputPath* output = ledOutput()) {
        output->withOutput([](Outputs::LEDWriter&, Outputs::OutputPort& port) {
            const std::array<uint8_t, Outputs::FirstX1LEDs::kSentCount> zeros{};
            if (port.isOpen())
                port.vendorCommand(Outputs::VendorCommand::LEDBytes, zeros);
        });
    }
}

SpindraDirixS2MK3::SpindraDirixS2MK3()
    : ModelConstruction(row("SpindraDirixS2MK3"), std::make_shared<Spindra::DirixS2MK3::Device>(),
                        row("SpindraDirixS2MK3").name) {}

SpindraDirixS3::SpindraDirixS3()
    : ModelConstruction(row("SpindraDirixS3"), std::make_shared<Spindra::DirixS3::Device>(),
                        row("SpindraDirixS3").name) {}

SpindraDirixS4MK3::SpindraDirixS4MK3()
    : ModelConstruction(row("SpindraDirixS4MK3"), std::make_shared<Spindra::DirixS4MK3::Device>(),
                        row("SpindraDirixS4MK3").name) {}

bool SpindraDirixS4MK3::handleJogMessage(uint64_t, Message& request) {
    auto* device = dynamic_cast<Spindra::DirixS4MK3::Device*>(wrappedDevice().get());
    return device != nullptr && Hooks::handleHapticJogMessage(device->motorControl(), request);
}

SpindraDirixX1MK3::SpindraDirixX1MK3()
    : ModelConstruction(row("SpindraDirixX1MK3"), std::make_shared<Spindra::DirixX1MK3::Device>(),
                        row("SpindraDirixX1MK3").name) {
    setMIDIPortCounts(0, 1); // no MIDI input port, one output port
}

} // namespace OV::QHL2::SERVER
