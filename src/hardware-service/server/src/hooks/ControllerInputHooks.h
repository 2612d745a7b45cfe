#pragma once

// The potentiometer, pedal and jog-top hooks of the controllers that decode their own input (the HID and
// driver-device models), over the input state their input object keeps. The hooks run under the input lock; the
// user-data store they may ask for runs after it.

#include "OV/QHL2/SERVER/ClientManager.h"
#include "OV/QHL2/SERVER/ControllerBase.h"
#include "OV/QHL2/Timestamp.h"
#include "focus/FocusControl.h"
#include "hooks/InputHooks.h"
#include "input/EventMessages.h"
#include "input/InputState.h"

#include <array>
#include <functional>
#include <optional>
#include <span>

namespace OV::QHL2::SERVER::Hooks {

// The answer of the focus-only codes and the 'eN' reply to one client, for a controller.
inline PotTarget potTargetOf(ControllerBase& controller) {
    PotTarget target;
    target.valueOffset = controller.potentiometerNumberBase();
    target.isFocusClient = [&controller](uint64_t client) {
        return client != 0 && client == controller.focusControl().focusClient();
    };
    target.sendTo = [&controller](uint64_t client, Message& values) {
        if (ClientManager* const clients = controller.clientManager())
            clients->sendToClients(&controller, values, client, 0);
    };
    return target;
}

// 'osO'/'eq0' over the calibrators of input (none when the controller has no input object).
template <class Input>
bool answerPotiRequest(ControllerBase& controller, Input* input, const PotTarget& target, uint64_t sender,
                       Message& request) {
    bool storeUserData = false;
    const bool handled = input ? input->withInput([&](InputState& state) {
        return handlePotiRequest(state.potis(), target, sender, request, storeUserData);
    })
                               : handlePotiRequest({}, target, sender, request, storeUserData);
    if (storeUserData)
        controller.storeUserData();
    return handled;
}

// The pedal codes over the pedal inputs of input; answers whether the flags changed (to be sent after the lock).
template <class Input> PedalAnswer answerPedalRequest(Input* input, Message& request) {
    if (!input)
        return handlePedalMessage({}, request);
    return input->withInput([&](InputState& state) { return handlePedalMessage(state.pedals(), request); });
}

// What a model with pressure-sensing jog tops gives the calibration messages.
struct JogTopOwner {
    const char* category = "";
    bool factoryTexts = true;
    std::array<uint32_t, 2> buttons{}; // the jog tops' button numbers
    std::function<bool(std::array<uint8_t, 32>&)> readFactoryBlock;
};

// 'jgO'/'jsO' over the two jog-top calibrators of input. A user-data write and the release a re-level produces
// go to the controller after the input lock: the release as a one-entry button event to its own button handling.
template <class Input>
bool answerJogTopRequest(ControllerBase& controller, Input* input, const JogTopOwner& owner, Message& request) {
    if (!input)
        return false;
    bool writeUserData = false;
    std::optional<uint32_t> released;
    const bool handled = input->withInput([&](InputState& state) {
        auto& tops = state.jogTops();
        std::optional<JogTopCalibrator> first;
        std::optional<JogTopCalibrator> second;
        JogTopModel model;
        if (tops.size() >= 2) {
            model.decks = {&first.emplace(tops[0]), &second.emplace(tops[1])};
        }
        model.writeUserData = [&writeUserData] { writeUserData = true; };
        model.readFactoryBlock = owner.readFactoryBlock;
        model.releaseJogTop = [&released](uint32_t deck) { released = deck; };
        model.category = owner.category;
        model.factoryTexts = owner.factoryTexts;
        return handleJogTopMessage(model, request);
    });
    if (released && *released < owner.buttons.size()) {
        Message event = makeEventMessage(EventKind::Buttons);
        EventListWriter writer(event, EventKind::Buttons);
        writer.begin(uint64_t(Timestamp::now()));
        writer.appendButton(owner.buttons[*released], false);
        controller.handleButtons(event);
    }
    if (writeUserData)
        controller.writeUserData();
    return handled;
}

} // namespace OV::QHL2::SERVER::Hooks
