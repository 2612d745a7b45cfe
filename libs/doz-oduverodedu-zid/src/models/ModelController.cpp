#include "OV/QHL2/Models/ModelController.h"

#include "OV/QHL2/Connection.h"

namespace OV::QHL2 {

namespace {

constexpr uint32_t kAllPots = 0xFFFFFFFFu;
constexpr uint32_t kPadSensitivity = makeFourCC('P', 'a', 'd', 'S');

} // namespace

ModelController::ModelController(const ModelProfile& profile) : Controller(profile.description, 0), m_profile(profile) {
    setDeviceId(profile.productId);
    if (profile.attachesThroughAgent)
        setMainPortName(agentPortName());
}

bool ModelController::sendWords(uint32_t code, uint32_t word16, uint32_t word20) {
    Message message(code);
    message.setRequestSize(12);
    message.setWord(WordFrame::kSubjectOffset, word16);
    message.setWord(WordFrame::kValueOffset, word20);
    message.setReply(Message::kPayloadOffset, 0);
    return send(message);
}

bool ModelController::getUnitNumber(uint8_t& unit) {
    if (!m_profile.hasUnitNumber)
        return Controller::getUnitNumber(unit);
    Message message(Codes::GetUnitNumber);
    message.setRequestSize(4);
    message.setReply(WordFrame::kSubjectOffset, WordFrame::kWordSize);
    if (!send(message))
        return false;
    unit = static_cast<uint8_t>(message.word(WordFrame::kSubjectOffset));
    return true;
}

bool ModelController::setUnitNumber(uint8_t unit) {
    if (!m_profile.hasUnitNumber)
        return Controller::setUnitNumber(unit);
    Message message(Codes::SetUnitNumber);
    message.setRequestSize(8);
    message.setWord(WordFrame::kSubjectOffset, unit);
    message.setReply(Message::kPayloadOffset, 0);
    return send(message);
}

bool ModelController::setPotCalibration(uint32_t step) {
    return sendWords(Codes::PotCalibration, kAllPots, step);
}

bool ModelController::calibratePotGroup(uint32_t group, uint32_t step) {
    if (group >= m_profile.potGroups.size())
        return false;
    bool result = false;
    for (uint16_t pot : m_profile.potGroups[group].pots)
        result = sendWords(Codes::PotCalibration, pot, step);
    return result;
}

bool ModelController::setJogwheelCalibration(uint32_t jogwheel, uint32_t step) {
    return sendWords(Codes::SetJogwheelCalibration, jogwheel, step);
}

bool ModelController::getJogwheelCalibration(uint32_t jogwheel, uint32_t& state) {
    state = 255;
    Message message(Codes::GetJogwheelCalibration);
    message.setRequestSize(8);
    message.setWord(WordFrame::kSubjectOffset, jogwheel);
    message.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
    if (!send(message))
        return false;
    state = message.word(WordFrame::kValueOffset);
    return true;
}

bool ModelController::setPedalCalibration(uint32_t step, uint32_t pedal) {
    return sendWords(Codes::PedalCalibration, pedal, step);
}

bool ModelController::setPedalCalibrationDefault(uint32_t step) {
    return setPedalCalibration(step, 0);
}

float ModelController::getPadSensitivity() {
    float sensitivity = 0.0f;
    return getValueF(kPadSensitivity, sensitivity) ? sensitivity : 0.0f;
}

bool ModelController::setPadSensitivity(float sensitivity) {
    return setValueF(kPadSensitivity, sensitivity);
}

bool ModelController::isStartInMidiMode() {
    Message message(Codes::GetStartMode);
    message.setRequestSize(8);
    message.setWord(WordFrame::kSubjectOffset, m_profile.productId);
    message.setReply(WordFrame::kValueOffset, WordFrame::kWordSize);
    return send(message) && message.word(WordFrame::kValueOffset) == FourCC::MIDI;
}

bool ModelController::setStartInMidiMode(bool midiMode) {
    return sendWords(Codes::SetStartMode, m_profile.productId, midiMode ? FourCC::MIDI : FourCC::App);
}

bool ModelController::findLED(uint32_t button, uint32_t& index, bool second) const {
    return m_profile.leds.table && LEDTables::findButtonLED(*m_profile.leds.table, button, index, second);
}

bool ModelController::findRGBLED(uint32_t button, uint32_t base, uint32_t& index) const {
    return m_profile.leds.table && LEDTables::findRGBButtonLED(*m_profile.leds.table, button, base, index);
}

} // namespace OV::QHL2
