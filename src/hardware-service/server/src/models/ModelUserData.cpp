/*
 * Carries a model's calibration and settings between the device's memory and the live LEDs,
 * screens, pads, pots and jog wheels. read() fetches the user block through m_store and hands it
 * to apply(), which spreads it over whatever parts the StoredDataTarget offers; write() goes the
 * other way, with liveValues() collecting the present state. The sensitivity thresholds form a
 * separate block, changed in memory by setSensitivityLevel() and sent by writeThresholds(). The
 * constructor chooses a model's abilities by class name, and the other methods go by the members
 * it sets.
 */
#include "models/ModelUserData.h"

#include "OV/QHL2/LEDInterface.h"
#include "OV/QHL2/MessageCodes.h"
#include "clients/PadControlImplementation.h"
#include "core/ServerTrace.h"
#include "devices/BulkDisplayImplementation.h"
#include "input/InputState.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace OV::QHL2::SERVER {

using namespace UserData;

namespace {

bool inList(std::span<const uint8_t> list, uint8_t pot) {
    return std::find(list.begin(), list.end(), pot) != list.end();
}

// Both ends are included: byteRange(2, 5) gives 2, 3, 4, 5. The counter is 32 bits wide so that
// the loop also ends for last = 255, where a uint8_t would wrap to 0.
std::vector<uint8_t> byteRange(uint8_t first, uint8_t last) {
    std::vector<uint8_t> bytes;
    for (uint32_t k = first; k <= last; ++k)
        bytes.push_back(uint8_t(k));
    return bytes;
}

} // namespace

// A null result means that the class name has no user block layout.
std::unique_ptr<ModelUserData> ModelUserData::forModel(std::string_view className) {
    const UserBlockLayout* layout = findUserBlockLayout(className);
    if (layout == nullptr)
        return nullptr;
    return std::unique_ptr<ModelUserData>(new ModelUserData(*layout));
}

ModelUserData::ModelUserData(const UserBlockLayout& layout)
    : m_store(layout), m_category(layout.className), m_backlight(layout.backlightStart) {
    const std::string_view name = layout.className;
    if (name == "SpindraDirixD2") {
        m_thresholdSetup = ThresholdSetup{26, 14, 0};
        m_sensitivityGroups = {{makeFourCC('N', 'T', '0', 't'), byteRange(0, 1)},
                               {makeFourCC('E', 'T', '0', 't'), byteRange(2, 5)},
                               {makeFourCC('P', 'T', '0', 't'), byteRange(6, 9)},
                               {makeFourCC('F', 'T', '0', 't'), byteRange(10, 13)}};
        m_ledLevelForm = Outputs::LEDLevelForm::ScaledFull;
    } else if (name == "SpindraDirixS5") {
        m_thresholdSetup = ThresholdSetup{49, 0, 6};
        // The left deck's 6-byte block, then the right deck's: N bytes 0-1, P bytes 2-5.
        for (const auto& [side, base] : {std::pair{'l', uint8_t(0)}, std::pair{'r', uint8_t(6)}}) {
            m_sensitivityGroups.push_back({makeFourCC('N', 'T', '0', side), byteRange(base, base + 1)});
            m_sensitivityGroups.push_back({makeFourCC('P', 'T', '0', side), byteRange(base + 2, base + 5)});
        }
        // With firmware 6 or lower, or with no known firmware, read() returns before it uses the
        // port.
        m_readsNothingGate = true;
        m_readNothingUpTo = 6;
        m_ledLevelForm = Outputs::LEDLevelForm::ScaledReduced;
    } else if (name == "SpindraDirixS8") {
        m_thresholdSetup = ThresholdSetup{82, 28, 48};
        // The left deck's 14-byte block, then the right deck's: N bytes 0 and 5, E 1-4, P 6-9, F 10-13.
        for (const auto& [side, base] : {std::pair{'l', uint8_t(0)}, std::pair{'r', uint8_t(14)}}) {
            // The N bytes are not adjacent here: with base 14 they are 14 and 19, and the E group
            // takes 15-18 between them. P then takes 20-23 and F 24-27.
            m_sensitivityGroups.push_back({makeFourCC('N', 'T', '0', side), {base, uint8_t(base + 5)}});
            m_sensitivityGroups.push_back({makeFourCC('E', 'T', '0', side), byteRange(base + 1, base + 4)});
            m_sensitivityGroups.push_back({makeFourCC('P', 'T', '0', side), byteRange(base + 6, base + 9)});
            m_sensitivityGroups.push_back({makeFourCC('F', 'T', '0', side), byteRange(base + 10, base + 13)});
        }
        m_ledLevelForm = Outputs::LEDLevelForm::ScaledReduced;
    } else if (name == "SpindraDirixZ2") {
        m_ledLevelForm = Outputs::LEDLevelForm::StandardMixer;
    }
    // Has to follow the choice of m_ledLevelForm, because the reset does nothing while no form is
    // set.
    resetLEDLevelBytes();
    if (m_thresholdSetup)
        m_thresholds =
            std::make_unique<ThresholdBlock>(m_thresholdSetup->size, m_thresholdSetup->guard, m_category.c_str());
    // Having a value here is what makes liveValues() ask the target for its unit number.
    if (layout.unitOffset != kNone)
        m_unitHighest = layout.unitMaximum;
    m_grooveFactory = name == "BrakkaMK2" || name == "BrakkaQuillMK2" || name == "BrakkaStudio";
    m_factoryFailureAsNote = name == "BrakkaQuillMK2";
}

// A firmwareAbove of 0 sets no condition. Otherwise the firmware must be strictly newer, and an
// unknown firmware counts as 0 and is refused. m_thresholdSetup can be dereferenced because
// m_thresholds is created only when it is set.
bool ModelUserData::thresholdsAllowed(const StoredDataTarget& target) const {
    if (!m_thresholds)
        return false;
    return m_thresholdSetup->firmwareAbove == 0 || target.firmware.value_or(0) > m_thresholdSetup->firmwareAbove;
}

void ModelUserData::read(StoredDataTarget& target) {
    if (!target.port.isOpen())
        return;
    if (m_readsNothingGate && target.firmware.value_or(0) <= m_readNothingUpTo)
        return; // older firmware: nothing of the device's memory is read
    // A failed threshold read is only logged; the user block is still read.
    if (thresholdsAllowed(target) && !m_thresholds->read(target.port))
        serverTrace(kTraceWarning, m_category.c_str(), "%s: Error reading threshold data from device\n");

    const UserBlockLayout& layout = m_store.layout();
    // The Studio reads its screens' calibration after its user block, the DJ models before.
    const bool calibrationFirst = layout.className != "BrakkaStudio";
    if (calibrationFirst)
        readDisplayCalibration(target);
    if (layout.backlightOffset != kNone)
        m_backlight.store(layout.backlightStart); // what a failed or invalid read leaves
    std::optional<UserDataValues> values = m_store.read(target.port);
    // Comes before apply(), since that is the step which takes the jog values on to the live
    // decoders.
    if (values && layout.jogOffset != kNone && layout.className == "SpindraDirixS2MK1") {
        const std::vector<uint8_t> block = m_store.copy();
        applyFactoryJogThresholds(target.port, block, layout, *values, m_category.c_str());
    }
    if (values)
        apply(target, *values);
    // Runs even when the block could not be read: m_backlight then still holds the layout's start
    // value stored above.
    if (layout.backlightOffset != kNone && target.screens != nullptr)
        target.screens->setBrightness(0, m_backlight.load());
    if (!calibrationFirst)
        readDisplayCalibration(target);
    // Must follow apply(), which stores the m_padCompensation flag that this step passes to the
    // pads.
    if (m_grooveFactory)
        readGrooveFactory(target);
}

void ModelUserData::readDisplayCalibration(StoredDataTarget& target) const {
    if (m_store.layout().displayCalibrationOffset == kNone)
        return;
    // The cast of a null pointer gives null, so a target without screens ends in the same warning
    // as one whose screens are of another type or fail to read.
    auto* const screens = dynamic_cast<BulkDisplayImplementation*>(target.screens);
    if (screens == nullptr || !screens->readCalibration())
        serverTrace(kTraceWarning, m_category.c_str(), "%s: Error reading display calibration from device\n");
}

// The screen values the block keeps: the backlight (the groove boxes also apply it on read), the contrasts of the
// first groove box's screens and the colour screens' calibration, which are only written.
void ModelUserData::screenValues(StoredDataTarget& target, UserDataValues& v) const {
    const UserBlockLayout& layout = m_store.layout();
    Interfaces::LCDDisplay* const screens = target.screens;
    if (screens == nullptr)
        return;
    // Capped at 100 before the narrowing, so that a larger brightness cannot wrap in the byte.
    const auto backlight = uint8_t(std::min<uint32_t>(screens->getBrightness(0), 100));
    // Replaces the value liveValues() took from m_backlight: the brightness the screens report
    // wins, and the kept one stays only when there are no screens.
    if (layout.backlightOffset != kNone)
        v.backlight = backlight;
    if (layout.screenBacklightOffset != kNone)
        v.screenBacklight = backlight;
    // Turns a contrast of 0-1 into a rounded percentage: 0.25 gives 25, and 1.4 is first clamped
    // to 1 and gives 100.
    const auto contrast = [screens](uint32_t screen) {
        return uint8_t(std::lround(std::clamp(screens->getContrast(screen), 0.0f, 1.0f) * 100.0f));
    };
    if (layout.contrast1Offset != kNone)
        v.contrast1 = contrast(0);
    // Screen 1 is asked only when it exists; otherwise contrast2 stays unset.
    if (layout.contrast2Offset != kNone && screens->getDisplayCount() > 1)
        v.contrast2 = contrast(1);
    const auto* const colour = dynamic_cast<const BulkDisplayImplementation*>(screens);
    if (layout.displayCalibrationOffset != kNone && colour != nullptr) {
        // Starts from the block as kept, so that the bytes of a screen the device lacks stay as they are.
        std::array<uint8_t, 6> calibration{};
        const std::vector<uint8_t> kept = m_store.copy();
        const auto offset = size_t(layout.displayCalibrationOffset);
        // The second condition guards against a kept block that is empty or ends within the six
        // bytes; the remaining bytes are then 0.
        for (size_t k = 0; k < calibration.size() && offset + k < kept.size(); ++k)
            calibration[k] = kept[offset + k];
        if (colour->copyCalibration(calibration.data(), calibration.size()))
            v.displayCalibration = calibration;
    }
}

void ModelUserData::readGrooveFactory(StoredDataTarget& target) {
    const auto factory =
        readGrooveFactoryData(target.port, m_store.layout().productId, m_category.c_str(), m_factoryFailureAsNote);
    if (!factory)
        return;
    // Stored whether or not the pad compensation is valid, which is checked separately below.
    m_factoryStateWord.store(factory->stateWord);
    if (factory->padCompensationValid && target.pads != nullptr && target.underInputLock) {
        const bool enable = m_padCompensation.load();
        // The pads are touched only under the input lock, so without that hook the compensation is
        // not loaded at all.
        target.underInputLock([&] { target.pads->loadPadCompensation(enable); });
    }
}

// Each value is optional and each part of the target may be absent; what is missing on either side
// is skipped, and the live state there stays as it was.
void ModelUserData::apply(StoredDataTarget& target, const UserDataValues& values) {
    const UserBlockLayout& layout = m_store.layout();
    if (values.unitNumber && target.restoreUnit)
        target.restoreUnit(*values.unitNumber);
    // The two LED bytes count only as a pair. They are kept even when the target has no LEDs, so
    // that liveValues() can give them back for the next write.
    if (values.ledOn && values.ledOff) {
        m_ledOnByte.store(*values.ledOn);
        m_ledOffByte.store(*values.ledOff);
        if (target.leds != nullptr) {
            if (layout.ledLevels == LEDLevelForm::Scaled)
                target.leds->setLevels(*values.ledOn, *values.ledOff, layout.ledFactor);
            else if (layout.ledLevels == LEDLevelForm::FromRange)
                target.leds->setLevelsFromBrightness(*values.ledOn, *values.ledOff);
        }
    }
    if (values.backlight)
        m_backlight.store(*values.backlight);
    if (values.padCompensation)
        m_padCompensation.store(*values.padCompensation);
    if (values.etsn)
        m_etsn.store(*values.etsn);
    if (target.pads != nullptr && target.underInputLock) {
        target.underInputLock([&] {
            if (values.padCurve)
                target.pads->setVelocityCurve(*values.padCurve);
            if (values.padSensitivity)
                target.pads->applyPadSensitivity(*values.padSensitivity);
        });
    }
    if (!target.withInput)
        return;
    target.withInput([&](InputState& input) {
        // Only the two lowest bits are deck flags here: a stored 0x07 gives 3.
        if (values.deckMode)
            input.deckModeFlags() = *values.deckMode & 0x03u;
        auto& potis = input.potis();
        for (const auto& [pot, fields] : values.pots) {
            // The block may name a pot that this input state does not have.
            if (pot >= potis.size())
                continue;
            uint32_t minimum = 0, centre = 0, maximum = 0;
            // The current calibration fills in for fields the block lacks: with 0/2048/4095 live
            // and only a minimum of 100 stored, the pot gets 100/2048/4095.
            potis[pot].getCalibration(minimum, centre, maximum);
            minimum = fields.minimum.value_or(minimum);
            maximum = fields.maximum.value_or(maximum);
            // Pots in the pairs list are stored without a centre, so only their range is set.
            if (inList(layout.pairs.pots, pot))
                potis[pot].setRange(minimum, maximum);
            else
                potis[pot].setCalibration(minimum, fields.centre.value_or(centre), maximum);
        }
        auto& tops = input.jogTops();
        // Bounded by both lists; a deck without stored thresholds keeps its own.
        for (size_t deck = 0; deck < values.jog.size() && deck < tops.size(); ++deck) {
            if (const auto& jog = values.jog[deck])
                tops[deck].setCalibration(jog->baseline, jog->top, jog->marker);
        }
    });
}

// Builds the values for write(). A field is set only when the layout or the model has it and the
// target can supply it; the others stay empty.
UserDataValues ModelUserData::liveValues(StoredDataTarget& target) const {
    const UserBlockLayout& layout = m_store.layout();
    UserDataValues v;
    if (m_unitHighest && target.unit)
        v.unitNumber = target.unit();
    // A negative byte stands for no known level, and the pair is saved only when both are known.
    if (m_ledOnByte.load() >= 0 && m_ledOffByte.load() >= 0) {
        v.ledOn = uint8_t(m_ledOnByte.load());
        v.ledOff = uint8_t(m_ledOffByte.load());
    }
    if (layout.backlightOffset != kNone)
        v.backlight = m_backlight.load();
    // Comes after the backlight line above, because it may replace that value with the screens'
    // own.
    screenValues(target, v);
    if (layout.etsnOffset != kNone)
        v.etsn = m_etsn.load();
    if (target.pads != nullptr && target.underInputLock) {
        target.underInputLock([&] {
            if (layout.padCurveOffset != kNone)
                v.padCurve = target.pads->getVelocityCurve();
            // Limited to 1000 while still 32 bits wide, so the conversion to 16 bits loses
            // nothing.
            if (layout.padSensitivityOffset != kNone)
                v.padSensitivity = uint16_t(std::min<uint32_t>(target.pads->getPadSensitivity(), 1000));
        });
    }
    if (!target.withInput)
        return v;
    target.withInput([&](InputState& input) {
        if (layout.deckModeOffset != kNone)
            v.deckMode = uint8_t(input.deckModeFlags() & 0x03u);
        auto& potis = input.potis();
        for (uint8_t pot : layout.triples.pots) {
            if (pot >= potis.size())
                continue;
            uint32_t minimum = 0, centre = 0, maximum = 0;
            potis[pot].getCalibration(minimum, centre, maximum);
            v.pots[pot] = {uint16_t(minimum), uint16_t(centre), uint16_t(maximum)};
        }
        for (uint8_t pot : layout.pairs.pots) {
            if (pot >= potis.size())
                continue;
            uint32_t minimum = 0, maximum = 0;
            potis[pot].getCalibration(minimum, maximum);
            // The centre is left empty, which matches apply() setting only a range for these pots.
            v.pots[pot] = {uint16_t(minimum), std::nullopt, uint16_t(maximum)};
        }
        if (layout.jogOffset != kNone) {
            auto& tops = input.jogTops();
            for (size_t deck = 0; deck < v.jog.size() && deck < tops.size(); ++deck) {
                // A deck that is not calibrated is left empty, so its thresholds are not passed on
                // as if they had been measured.
                if (tops[deck].isCalibrated())
                    v.jog[deck] =
                        JogThresholds{uint16_t(tops[deck].baseline()), uint16_t(tops[deck].top()), tops[deck].marker()};
            }
        }
    });
    return v;
}

void ModelUserData::write(StoredDataTarget& target) {
    if (!target.port.isOpen())
        return;
    m_store.write(target.port, liveValues(target));
}

// False covers a closed port, a model without thresholds, firmware that is too old and a failed
// write alike.
bool ModelUserData::writeThresholds(StoredDataTarget& target) {
    if (!target.port.isOpen() || !thresholdsAllowed(target))
        return false;
    return m_thresholds->write(target.port);
}

// Drops what was learnt from a device, so that the kept block, state word and LED bytes of one
// unit are not taken for those of the next.
void ModelUserData::forget() {
    m_store.forget();
    m_factoryStateWord.store(0);
    resetLEDLevelBytes();
}

// Models without a level form keep the bytes that apply() stored.
void ModelUserData::resetLEDLevelBytes() {
    if (!m_ledLevelForm)
        return;
    m_ledOnByte.store(kStartLEDOnByte);
    m_ledOffByte.store(kStartLEDOffByte);
}

bool ModelUserData::sendLEDLevels(StoredDataTarget& target) {
    if (!m_ledLevelForm || target.leds == nullptr || !target.port.isOpen())
        return false;
    const Outputs::LEDLevelReport report = Outputs::buildLEDLevelReport(*target.leds, *m_ledLevelForm);
    const std::span<const uint8_t> bytes(report.bytes.data(), report.size);
    // The report itself says which of the two HID routes it needs.
    const bool written = report.feature ? target.port.setFeatureReport(bytes) : target.port.writeOutputReport(bytes);
    // Kept even when the send failed, so a later write() saves the levels the LEDs object asks
    // for.
    m_ledOnByte.store(report.lit);
    m_ledOffByte.store(report.unlit);
    return written;
}

// The pointer leads into m_sensitivityGroups, which is filled only in the constructor, so it stays
// valid as long as this object.
const ModelUserData::SensitivityGroup* ModelUserData::findSensitivityGroup(uint32_t valueId) const {
    for (const SensitivityGroup& group : m_sensitivityGroups) {
        if (group.valueId == valueId)
            return &group;
    }
    return nullptr;
}

std::optional<uint32_t> ModelUserData::sensitivityLevel(uint32_t valueId) const {
    const SensitivityGroup* group = findSensitivityGroup(valueId);
    if (group == nullptr || !m_thresholds)
        return std::nullopt;
    // The group's first byte speaks for all of them. Levels run from 0 to 2: a byte of 1 gives 1,
    // while 7 or a missing byte (taken as 0xFF) gives 2.
    return std::min<uint32_t>(m_thresholds->byteAt(group->bytes.front()).value_or(0xFF), 2);
}

// Empty means that this model has no such value, false that nothing changed (level above 2, or
// already set), true that the bytes in memory changed. Nothing goes to the device until
// writeThresholds().
std::optional<bool> ModelUserData::setSensitivityLevel(uint32_t valueId, uint32_t level) {
    const SensitivityGroup* group = findSensitivityGroup(valueId);
    if (group == nullptr || !m_thresholds)
        return std::nullopt;
    // Only the first byte is compared, so a group whose other bytes differ is left alone when the
    // first one already matches.
    if (level > 2 || m_thresholds->byteAt(group->bytes.front()) == level)
        return false;
    for (uint8_t at : group->bytes)
        m_thresholds->setByte(at, uint8_t(level));
    return true;
}

} // namespace OV::QHL2::SERVER
