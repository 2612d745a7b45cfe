#pragma once

// The description of one calibration run that a family's editor controller hands to a calibration wizard: three
// tables of numbered callbacks. The wizard runs an action at each of its fixed moments, asks a condition where its
// step machine branches, and fills its texts from the text sources; what a key means is the wizard's (see the
// wizards' headers). Plain data: the wizard copies it when it is constructed.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace OV {

// The text keys of a calibration wizard.
enum DialogText : std::uint8_t {
    kDialogTitle = 0,
    kDialogInstruction = 1,
    kDialogFirstDirection = 2,
    kDialogSecondDirection = 3,
};

class CalibrationSteps {
public:
    using Action = std::function<void()>;
    using Condition = std::function<bool()>;
    using TextSource = std::function<void(std::string&)>;
    using Actions = std::map<std::uint8_t, Action>;
    using Conditions = std::map<std::uint8_t, Condition>;
    using Texts = std::map<std::uint8_t, TextSource>;

    // Each setter stores the callable under the key, in place of one stored before.
    void setAction(std::uint8_t key, Action action) { m_actions[key] = std::move(action); }
    void setCondition(std::uint8_t key, Condition condition) { m_conditions[key] = std::move(condition); }
    void setText(DialogText key, TextSource text) { m_texts[key] = std::move(text); }

    const Actions& actions() const { return m_actions; }
    const Conditions& conditions() const { return m_conditions; }
    const Texts& texts() const { return m_texts; }

private:
    Actions m_actions;
    Conditions m_conditions;
    Texts m_texts;
};

} // namespace OV
