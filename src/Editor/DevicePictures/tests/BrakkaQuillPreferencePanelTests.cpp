// The small groove boxes' preference panels against a recording hardware server that gives the editor the unit's
// focus: the rows in order, the unit's values shown (and the proxy's defaults for values the unit does not answer),
// what a moved slider sends and reports, the MK3's LED brightness read back as written, the reports each panel
// ignores, the rows disabled without the unit or its focus, and 'Ds@' as the preferences close (MK2 and MK3 only).

#include "GrooveBoxPanelTestSupport.h"

#include "BrakkaQuill/BrakkaQuillPreferencePanel.h"
#include "OV/QHL2/Message.h"
#include "OV/QHL2/MessageCodes.h"
#include "OV/QHL2/MessageViews.h"
#include "OV/QHL2/Models/Brakka.h"
#include "OV/QWL/Label.h"
#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace OV {
namespace BrakkaQuillPanelTesting {

namespace Codes = QHL2::Codes;
namespace FourCC = QHL2::FourCC;

// These codes serve twice: as the subject of a message to the unit and as the key of a row.
// slider(), move(), refreshProperty() and the reported changes all use them.
constexpr std::uint32_t kPadS = GrooveBoxDeviceValues::kPadSensitivityCode;
constexpr std::uint32_t kDisB = GrooveBoxDeviceValues::kBrightnessCode;
constexpr std::uint32_t kDisC = GrooveBoxDeviceValues::kLeftContrastCode;
constexpr std::uint32_t kLED1 = BrakkaQuillMK3ModelBase::kLedBrightnessCode;

// Message values are 32-bit words, so floats are handled as bit patterns. Comparing them that way
// is exact: a slider at 73 must send the very float 0.73f, not one close to it.
std::uint32_t bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

// The unit answers the values the test sets (a float value, an unsigned one, the screen's brightness and contrast)
// and none other; the editor holds its focus once SetUp is done.
template <class FamilyModel, class Proxy, class Panel>
class QuillPanel : public PictureTesting::GrooveBoxPanelTest<FamilyModel, Proxy, Panel> {
protected:
    bool withFocus() const override { return true; }

    // A read of a value the test did not set gets a reply without the value: the proxy takes it as no answer (after
    // its reply time-out, so the tests leave few reads unanswered). The server answers on its own thread.
    std::optional<std::uint32_t> valueFor(const QHL2::Message& message) {
        // For a value read the subject is the value's code. The two display reads are answered
        // only for subject 0, the same subject the panel uses when it sets the screen.
        const std::uint32_t code = message.code();
        const std::uint32_t subject = message.word(QHL2::WordFrame::kSubjectOffset);
        // The server's thread comes here while the test's thread may be changing the answers, so
        // the lock covers the lookup and the copy of the result.
        std::lock_guard lock(m_mutex);
        // Float and unsigned values share one map because both are raw words. The test has to
        // store the kind the reader expects: bits(0.5f) for the pads, a plain 80 for the LEDs.
        if (code == Codes::GetValueF || code == Codes::GetValueU) {
            if (const auto found = m_values.find(subject); found != m_values.end())
                return found->second;
        } else if (code == Codes::GetDisplayBrightness && subject == 0) {
            // Itself optional: when the test has cleared it, the result is the same as for an
            // unknown value, and the read goes unanswered.
            return m_brightness;
        } else if (code == Codes::GetDisplayContrast && subject == 0) {
            return m_contrast;
        }
        return std::nullopt;
    }
    static bool isRead(std::uint32_t code) {
        return code == Codes::GetValueF || code == Codes::GetValueU || code == Codes::GetDisplayBrightness ||
               code == Codes::GetDisplayContrast;
    }
    // A read is taken over even when there is no value for it, so that the reply stays without
    // one. False is returned for the other messages, which this fixture does not answer itself.
    bool answer(QHL2::Message& message) override {
        if (!isRead(message.code()))
            return false;
        if (const std::optional<std::uint32_t> value = valueFor(message))
            message.setWord(QHL2::WordFrame::kValueOffset, *value);
        return true;
    }
    // Has to agree with answer(): one word where that writes a value, nothing where it leaves the
    // message alone. The missing word is what tells the proxy that the unit gave no answer.
    std::uint32_t answerSize(const QHL2::Message& message) override {
        return valueFor(message) ? QHL2::WordFrame::kWordSize : 0;
    }

    // Sliders fall out through the cast, so only the texts of section and row labels remain, in
    // row order. The this-> is required here because the base class depends on the template's
    // parameters.
    std::vector<std::string> captions() {
        std::vector<std::string> texts;
        for (const auto& widget : this->panel->rowWidgets())
            if (const auto* label = dynamic_cast<const QWL::Label*>(widget.get()))
                texts.push_back(label->getText());
        return texts;
    }
    std::vector<std::string> rowIds() {
        std::vector<std::string> ids;
        for (const auto& child : this->panel->getChildren())
            ids.emplace_back(child->getId().view());
        return ids;
    }
    // Tells whether every row widget, labels included, is in the given state. A panel without rows
    // gives false for both states, so a test cannot pass merely because nothing was built.
    bool allRowsEnabled(bool enabled) {
        for (const auto& widget : this->panel->rowWidgets())
            if (widget->isEffectivelyEnabled() != enabled)
                return false;
        return !this->panel->rowWidgets().empty();
    }
    // Flushes first, so that the count takes in what the panel has just sent. The count covers the
    // whole test: a second close that sends nothing leaves it at 1.
    std::size_t stores() {
        this->flush();
        return this->server.countOf(Codes::StoreDeviceSettings);
    }

    // The unit's answers: at first pad sensitivity 0, LED brightness 0, brightness 0 and contrast 0.5.
    void setValue(std::uint32_t code, std::optional<std::uint32_t> value) {
        // Passing no value removes the entry, after which reads of that code go unanswered. The
        // panel shows a change only after updateRows().
        std::lock_guard lock(m_mutex);
        if (value)
            m_values[code] = *value;
        else
            m_values.erase(code);
    }
    // Replaces both values at once, so a test that cares about one must still pass the other: an
    // empty optional means unanswered, not unchanged.
    void setScreen(std::optional<std::uint32_t> brightness, std::optional<std::uint32_t> contrast) {
        std::lock_guard lock(m_mutex);
        m_brightness = brightness;
        m_contrast = contrast;
    }

private:
    // Guards the three answers below, which the test's thread writes and the server's thread
    // reads.
    std::mutex m_mutex;
    // Answers exist from construction on, before SetUp runs, so that the first reads need not wait
    // for the reply time-out.
    std::map<std::uint32_t, std::uint32_t> m_values{{kPadS, bits(0.0f)}, {kLED1, 0}};
    std::optional<std::uint32_t> m_brightness = 0;
    std::optional<std::uint32_t> m_contrast = bits(0.5f);
};

using MK1Panel = QuillPanel<BrakkaQuillModelBase, QHL2::BrakkaQuillMK1::Controller, BrakkaQuillPreferencePanel>;
using MK2Panel = QuillPanel<BrakkaQuillMK2ModelBase, QHL2::BrakkaQuillMK2::Controller, BrakkaQuillMK2PreferencePanel>;
using MK3Panel = QuillPanel<BrakkaQuillMK3ModelBase, QHL2::BrakkaQuillMK3::Controller, BrakkaQuillMK3PreferencePanel>;

// An empty class for each model gives each its own suite name, since TEST_F names the suite after
// the fixture class.
class BrakkaQuillPanel : public MK1Panel {};
class BrakkaQuillMK2Panel : public MK2Panel {};
class BrakkaQuillMK3Panel : public MK3Panel {};

TEST_F(BrakkaQuillPanel, BuildsItsRowsInOrderAndShowsTheUnitsValues) {
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"Pads", "PadSensitivity", "Display", "Brightness", "Contrast"}));
    EXPECT_EQ(captions(), (std::vector<std::string>{"Pads", "Sensitivity", "Display", "Brightness", "Contrast"}));
    // The pads and the contrast come as fractions and are shown in hundredths, 0.5 as 50 and 0.333
    // as 33, while the screen's brightness is already a whole number and stays 100.
    setValue(kPadS, bits(0.5f));
    setScreen(100, bits(0.333f));
    panel->updateRows();
    EXPECT_EQ(slider(kPadS).getPosition(), 50);
    EXPECT_EQ(slider(kDisB).getPosition(), 100);
    EXPECT_EQ(slider(kDisC).getPosition(), 33);
    EXPECT_TRUE(allRowsEnabled(true));
    EXPECT_TRUE(reported.empty()) << "showing the unit's values calls no row back";
}

TEST_F(BrakkaQuillPanel, ValuesTheUnitDoesNotAnswerShowAsTheProxysDefaults) {
    setValue(kPadS, std::nullopt);
    setScreen(std::nullopt, std::nullopt);
    // The sliders are first moved to a position none of the defaults has. The contrast's default
    // of 50 equals what the server answered before, so without this the test could not tell a
    // refreshed row from an untouched one.
    slider(kPadS).setPosition(77, false);
    slider(kDisB).setPosition(77, false);
    slider(kDisC).setPosition(77, false);
    panel->updateRows();
    EXPECT_EQ(slider(kPadS).getPosition(), 0);
    EXPECT_EQ(slider(kDisB).getPosition(), 0);
    EXPECT_EQ(slider(kDisC).getPosition(), 50);
}

TEST_F(BrakkaQuillPanel, AMovedSliderSendsItsValueAndReportsIt) {
    move(kPadS, 73);
    move(kDisB, 37);
    move(kDisC, 20);
    flush();
    // Only the pad sensitivity travels as a general float value. The screen's two settings have
    // messages of their own with subject 0, the brightness as the integer 37 and the contrast as
    // the float 0.2.
    const auto floats = server.subjectsAndValues(Codes::SetValueF);
    EXPECT_EQ(floats, (Words{{kPadS, bits(0.73f)}}));
    EXPECT_EQ(settings(Codes::SetDisplayBrightness), (Words{{0, 37}}));
    EXPECT_EQ(settings(Codes::SetDisplayContrast), (Words{{0, bits(0.2f)}}));
    // One report for each move, in the order of the moves. The float row reports the value it
    // sent, not the slider's position.
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0].key, kPadS);
    EXPECT_FLOAT_EQ(reported[0].floatValue(), 0.73f);
    EXPECT_EQ(reported[1].key, kDisB);
    EXPECT_EQ(reported[1].value, 37u);
    EXPECT_EQ(reported[2].key, kDisC);
}

TEST_F(BrakkaQuillPanel, TheUnitsReportsMoveTheirRowsAndAnLedReportIsIgnored) {
    struct Case {
        std::uint32_t code;
        std::uint32_t value;
        std::int32_t position;
    };
    // Brightness is held to 0 to 100: 150 shows as 100. The word for -5 is 4294967291 when read as
    // unsigned, which would end at 100, so the expected 0 shows that the report is read as signed.
    const Case cases[] = {
        {kDisB, 100, 100},         {kDisB, 150, 100},       {kDisB, std::bit_cast<std::uint32_t>(std::int32_t{-5}), 0},
        {kDisC, bits(0.333f), 33}, {kPadS, bits(0.5f), 50},
    };
    for (const Case& c : cases) {
        slider(c.code).setPosition(77, false);
        panel->refreshProperty(c.value, c.code);
        EXPECT_EQ(slider(c.code).getPosition(), c.position) << std::hex << c.code << " " << c.value;
    }
    // The loop leaves the rows at 50, 0 and 33. The LED report carries 20, so a row that took it
    // by mistake would visibly move.
    const std::vector<std::int32_t> before = {slider(kPadS).getPosition(), slider(kDisB).getPosition(),
                                              slider(kDisC).getPosition()};
    panel->refreshProperty(20, kLED1);
    EXPECT_EQ(before, (std::vector<std::int32_t>{slider(kPadS).getPosition(), slider(kDisB).getPosition(),
                                                 slider(kDisC).getPosition()}));
    EXPECT_TRUE(reported.empty());
}

TEST_F(BrakkaQuillPanel, ClosingThePreferencesSendsNoStore) {
    panel->onPreferencesClosed();
    EXPECT_EQ(stores(), 0u);
}

TEST_F(BrakkaQuillPanel, WithoutTheUnitEveryRowIsDisabledKeepsItsPositionAndIgnoresReports) {
    // Any position other than the fixture's starting 0 will do here, so that a row that was reset
    // can be told from one that kept its place.
    setScreen(60, bits(0.5f));
    panel->updateRows();
    ASSERT_EQ(slider(kDisB).getPosition(), 60);
    model.setConnected(false);
    panel->updateRows();
    EXPECT_TRUE(allRowsEnabled(false)) << "the section labels too";
    EXPECT_EQ(slider(kDisB).getPosition(), 60);
    // With the unit gone a report of 10 must not get through, though the same call moves the row
    // while the unit is connected.
    panel->refreshProperty(10, kDisB);
    EXPECT_EQ(slider(kDisB).getPosition(), 60);
}

// The unit is there but another application holds its focus: the panel leaves it alone.
TEST_F(BrakkaQuillPanel, WithoutTheFocusEveryRowIsDisabledAndReportsAreIgnored) {
    // The server tells the proxy that the focus is lost while the unit stays connected, which
    // separates this case from the one above.
    QHL2::Message focus(Codes::FocusState);
    focus.setRequestSize(8);
    focus.setWord(QHL2::WordFrame::kStatusOffset, 0); // anything but "true"
    ASSERT_TRUE(server.notify(focus));
    QHL2::Controller* proxy = model.getController();
    // The notice reaches the proxy on its own time, so the test waits until the proxy has taken it
    // in. Updating the rows earlier could still find the focus held.
    ASSERT_TRUE(QHL2::IPCTesting::waitUntil([proxy] { return !proxy->hasFocus(); }));
    panel->updateRows();
    EXPECT_TRUE(allRowsEnabled(false));
    panel->refreshProperty(10, kDisB);
    EXPECT_EQ(slider(kDisB).getPosition(), 0);
}

TEST_F(BrakkaQuillMK2Panel, HasTheMK1sRowsAndHasTheUnitStoreItsSettingsOnceAsThePreferencesClose) {
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"Pads", "PadSensitivity", "Display", "Brightness", "Contrast"}));
    setScreen(0, bits(0.333f));
    panel->updateRows();
    EXPECT_EQ(slider(kDisC).getPosition(), 33);
    panel->onPreferencesClosed();
    EXPECT_EQ(stores(), 1u);
    // Closing again without the unit must add nothing to the count, so it remains 1 from the first
    // close.
    model.setConnected(false);
    panel->onPreferencesClosed();
    EXPECT_EQ(stores(), 1u) << "nothing to store without the unit";
}

TEST_F(BrakkaQuillMK3Panel, BuildsItsRowsInOrderAndShowsTheUnitsValues) {
    // The MK3 has no screen rows. Its "Brightness" row sets the LEDs and is found under kLED1,
    // although the MK1 and MK2 use the same id for the screen.
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"Pads", "PadSensitivity", "LEDs", "Brightness"}));
    EXPECT_EQ(captions(), (std::vector<std::string>{"Pads", "Sensitivity", "LEDs", "Brightness"}));
    setValue(kPadS, bits(0.5f));
    setValue(kLED1, 80);
    panel->updateRows();
    EXPECT_EQ(slider(kPadS).getPosition(), 50);
    EXPECT_EQ(slider(kLED1).getPosition(), 80);
    EXPECT_TRUE(allRowsEnabled(true));
    // The rows stand at 50 and 80 at this point, so the zeros below must come from the refresh and
    // not from the start.
    setValue(kPadS, std::nullopt);
    setValue(kLED1, std::nullopt);
    panel->updateRows();
    EXPECT_EQ(slider(kPadS).getPosition(), 0) << "unanswered";
    EXPECT_EQ(slider(kLED1).getPosition(), 0) << "unanswered";
}

// The row writes the slider's position; a read or a report of that value puts the slider back where it was, at
// the low end too.
TEST_F(BrakkaQuillMK3Panel, TheLedBrightnessReadsBackAsWritten) {
    // The small positions 1 and 2 would show a loss through scaling or rounding that larger ones
    // might hide. Zero comes last, so that it is a real move down from 100 and not one from the
    // slider's starting place.
    for (const std::int32_t position : {1, 2, 37, 50, 100, 0}) {
        move(kLED1, position);
        flush();
        const auto sent = server.subjectsAndValues(Codes::SetValueU);
        ASSERT_FALSE(sent.empty());
        // The server's list grows with each round, so the last entry is the one just sent. It must
        // be the position itself, not a fraction of 100.
        EXPECT_EQ(sent.back(), (std::pair<std::uint32_t, std::uint32_t>{kLED1, std::uint32_t(position)}));
        // 77 is none of the positions tried, so the slider can return only through the report. The
        // same is done again before the read, which checks the second route by itself.
        slider(kLED1).setPosition(77, false);
        panel->refreshProperty(sent.back().second, kLED1);
        EXPECT_EQ(slider(kLED1).getPosition(), position) << "reported";
        setValue(kLED1, sent.back().second);
        slider(kLED1).setPosition(77, false);
        panel->updateRows();
        EXPECT_EQ(slider(kLED1).getPosition(), position) << "read";
    }
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.front().key, kLED1);
}

TEST_F(BrakkaQuillMK3Panel, AScreenReportIsIgnoredAndClosingThePreferencesStoresOnce) {
    slider(kLED1).setPosition(40, false);
    // A screen report must not move the LED row, even though both are a brightness. The 25 below
    // shows that the panel still takes reports for rows it has.
    panel->refreshProperty(100, kDisB);
    EXPECT_EQ(slider(kLED1).getPosition(), 40);
    panel->refreshProperty(bits(0.25f), kPadS);
    EXPECT_EQ(slider(kPadS).getPosition(), 25);
    panel->onPreferencesClosed();
    EXPECT_EQ(stores(), 1u);
}

TEST_F(BrakkaQuillMK3Panel, WithoutTheUnitEveryRowIsDisabled) {
    model.setConnected(false);
    panel->updateRows();
    EXPECT_TRUE(allRowsEnabled(false));
    panel->onPreferencesClosed();
    EXPECT_EQ(stores(), 0u);
}

} // namespace BrakkaQuillPanelTesting
} // namespace OV
