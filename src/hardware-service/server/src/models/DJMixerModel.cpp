// The Z2's mixer: the values it keeps for itself and the mode byte that its LED output settles from them, from the
// focus and from the cue switches of its input reports.

#include "models/DJModels.h"

#include "input/InputLayouts.h"
#include "outputs/HIDLEDLayouts.h"

#include <memory>

namespace OV::QHL2::SERVER {

SpindraDirixZ2::SwitchBit SpindraDirixZ2::switchBitOf(uint32_t key) {
    if (const ModelInputLayout* layout = findInputLayout("SpindraDirixZ2")) {
        for (const ReportLayout& report : layout->reports) {
            for (const FieldStep& step : report.steps) {
                for (const SwitchField& field : step.switches) {
                    if (field.key == key)
                        return {step.switchSlot, field.shift};
                }
            }
        }
    }
    return {};
}

void SpindraDirixZ2::installMixerOutput() {
    const Outputs::HIDLEDLayout* layout = Outputs::findHIDLEDLayout(catalogueEntry().className);
    if (layout == nullptr)
        return;
    auto writer = std::make_unique<Outputs::MixerLEDOutput>(
        *layout, [this] { return mixerInputs(); }, [this] { return m_mixer.stateByte(); });
    m_mixerOutput = writer.get();
    replaceLEDWriter(std::move(writer));
}

Outputs::MixerModeInputs SpindraDirixZ2::mixerInputs() const {
    Outputs::MixerModeInputs inputs;
    inputs.focusClient = focusControl().focusClient() != 0;
    inputs.applicationMode = focusControl().mode() == kModeApp;
    inputs.modeBits = m_mixer.modeBits();
    if (const HIDReportInput* input = reportInput()) {
        inputs.cueA = ((input->switchByte(m_cueA.slot) >> m_cueA.shift) & 1u) != 0;
        inputs.cueB = ((input->switchByte(m_cueB.slot) >> m_cueB.shift) & 1u) != 0;
    }
    return inputs;
}

void SpindraDirixZ2::sendMixerMode() {
    if (Outputs::LEDOutputPath* output = ledOutput(); output != nullptr && m_mixerOutput != nullptr) {
        output->withOutput(
            [this](Outputs::LEDWriter&, Outputs::OutputPort& port) { m_mixerOutput->sendMixerMode(port); });
    }
}

bool SpindraDirixZ2::getValueU(uint32_t valueId, uint32_t& value) {
    if (const auto kept = m_mixer.get(valueId)) {
        value = *kept;
        return true;
    }
    return ModelInterfaceImpl::getValueU(valueId, value);
}

bool SpindraDirixZ2::setValueU(uint32_t valueId, uint32_t value) {
    switch (m_mixer.set(valueId, value)) {
    case MixerValues::SetResult::NotMine:
        return ModelInterfaceImpl::setValueU(valueId, value);
    case MixerValues::SetResult::SendMixerMode:
        sendMixerMode();
        return true;
    case MixerValues::SetResult::Stored:
        return true;
    }
    return false;
}

void SpindraDirixZ2::resetInputState() {
    ModelInterfaceImpl::resetInputState();
    m_mixer.reset();
    if (Outputs::LEDOutputPath* output = ledOutput(); output != nullptr && m_mixerOutput != nullptr) {
        output->withOutput([this](Outputs::LEDWriter&, Outputs::OutputPort&) { m_mixerOutput->forgetMode(); });
    }
    if (HIDReportInput* input = reportInput()) {
        input->withInput([](InputState& state) { state.deckModeFlags() = 0x03; });
    }
}

} // namespace OV::QHL2::SERVER
