// The DJ models' own message hooks: the user-data store, unit numbers, the jog tops' calibration and the first S4's
// value query.

#include "models/DJModels.h"

#include "core/ServerTrace.h"
#include "hooks/ControllerInputHooks.h"
#include "outputs/OutputPort.h"
#include "userdata/DeviceDataBlocks.h"

#include <algorithm>
#include <array>
#include <string>

namespace OV::QHL2::SERVER {

namespace {

constexpr uint32_t kStoreUserData = makeCode('D', 's', '@');

// The unit-number change of the models that keep it in their user data: logged (the model's own line), stored,
// then written to the device.
template <class Model, class Log>
bool changeKeptUnitNumber(Model& model, UnitNumber& number, uint8_t requested, Log&& log) {
    uint8_t previous = UnitNumber::kNone;
    if (!number.change(requested, previous))
        return false;
    std::string serial;
    model.getSerialString(serial);
    log(serial.c_str(), int(previous), int(requested));
    model.writeUserData();
    return true;
}

} // namespace

bool SpindraDirixD2::handleLockMessage(uint64_t clientId, Message& request) {
    if (request.code() == kStoreUserData) {
        writeUserData();
        return true;
    }
    return ModelInterfaceImpl::handleLockMessage(clientId, request);
}

bool SpindraDirixS5::handleLockMessage(uint64_t clientId, Message& request) {
    if (request.code() == kStoreUserData) {
        writeUserData();
        return true;
    }
    return ModelInterfaceImpl::handleLockMessage(clientId, request);
}

bool SpindraDirixS8::handleLockMessage(uint64_t clientId, Message& request) {
    if (request.code() == kStoreUserData) {
        writeUserData();
        return true;
    }
    return ModelInterfaceImpl::handleLockMessage(clientId, request);
}

bool SpindraDirixD2::getUnitNumber(uint8_t& unit) {
    unit = m_unitNumber.get();
    return true;
}

bool SpindraDirixD2::setUnitNumber(uint8_t unit) {
    return changeKeptUnitNumber(*this, m_unitNumber, unit, [](const char* serial, int from, int to) {
        serverTrace(kTraceInfo, "Device", "%s: Changing DeviceID of Spindra Dirix D2 (%s) from %d to %d\n", serial,
                    from, to);
    });
}

bool SpindraDirixF1::getUnitNumber(uint8_t& unit) {
    unit = m_unitNumber.get();
    return true;
}

bool SpindraDirixF1::setUnitNumber(uint8_t unit) {
    return changeKeptUnitNumber(*this, m_unitNumber, unit, [](const char* serial, int from, int to) {
        serverTrace(kTraceInfo, "Device", "%s: Changing DeviceID of Spindra Dirix F1 (%s) from %d to %d\n", serial,
                    from, to);
    });
}

bool SpindraDirixX1MK2::getUnitNumber(uint8_t& unit) {
    unit = m_unitNumber.get();
    return true;
}

bool SpindraDirixX1MK2::setUnitNumber(uint8_t unit) {
    return changeKeptUnitNumber(*this, m_unitNumber, unit, [](const char* serial, int from, int to) {
        serverTrace(kTraceInfo, "Device", "%s: Changing DeviceID of Spindra Dirix X1 MK2 (%s) from %d to %d\n", serial,
                    from, to);
    });
}

bool SpindraDirixX1MK1::getUnitNumber(uint8_t& unit) {
    unit = m_unitNumber.get();
    return true;
}

// The number stays in the controller while the device is away; block 0 is written only after it was read.
bool SpindraDirixX1MK1::setUnitNumber(uint8_t unit) {
    uint8_t previous = UnitNumber::kNone;
    if (!m_unitNumber.change(unit, previous))
        return false;
    if (isDevicePresent()) {
        std::string serial;
        getSerialString(serial);
        Outputs::DeviceOutputPort port([this]() -> USBDevice* { return &usbDevice(); });
        UserData::storeFirstX1UnitNumber(port, serial, previous, unit);
    }
    return true;
}

bool SpindraDirixS2MK1::handleJogMessage(uint64_t, Message& request) {
    Hooks::JogTopOwner owner;
    owner.category = "SpindraDirixS2MK1";
    owner.factoryTexts = true;
    owner.buttons = {48, 49};
    if (const ModelInputLayout* layout = findInputLayout("SpindraDirixS2MK1"))
        owner.buttons = {layout->jogTops.button[0], layout->jogTops.button[1]};
    owner.readFactoryBlock = [this](std::array<uint8_t, 32>& block) {
        HIDReport report(block.size(), 0xD7);
        if (!hidDevice().getWholeFeature(report) || report.reportId() != 0xD7)
            return false;
        std::copy(report.data(), report.data() + block.size(), block.begin());
        return true;
    };
    return Hooks::answerJogTopRequest(*this, reportInput(), owner, request);
}

bool SpindraDirixS4MK1::handleJogMessage(uint64_t, Message& request) {
    Hooks::JogTopOwner owner;
    owner.category = "SpindraDirixS4MK1";
    owner.factoryTexts = false;
    owner.buttons = {81, 82};
    owner.readFactoryBlock = [this](std::array<uint8_t, 32>& block) {
        return fx2Device().readBlock(7, block.data(), block.size());
    };
    return Hooks::answerJogTopRequest(*this, eventInput(), owner, request);
}

bool SpindraDirixS4MK1::handleOutputMessage(uint64_t clientId, Message& request) {
    // Channels that carry no potentiometer of their own are not answered when every one is asked for.
    static constexpr uint32_t kLeftOutOfAll[] = {5, 7, 8, 11, 14, 15};
    Hooks::PotTarget target = Hooks::potTargetOf(*this);
    target.anySender = true;
    target.valueOffset = 0;
    target.leftOutOfAll = kLeftOutOfAll;
    return Hooks::answerPotiRequest(*this, eventInput(), target, clientId, request);
}

} // namespace OV::QHL2::SERVER
