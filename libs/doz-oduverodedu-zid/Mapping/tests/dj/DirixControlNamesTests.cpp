// The DJ families' control names: each store's names are unique, every id a family forms goes into a template file
// and comes back from it unchanged, and near names of other stores or families never match.

#include "../TemplateFileTestSupport.h"

#include "OV/QHL2/ControlNames.h"
#include "OV/QHL2/SpindraDirix.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using namespace TemplateFileTesting;
namespace S = Spindra;

std::vector<std::string> joined(std::span<const std::string_view> stems, std::initializer_list<const char*> letters) {
    std::vector<std::string> ids;
    for (const char* letter : letters)
        for (const std::string_view stem : stems)
            ids.push_back(S::formatTwoArguments(S::DirixS4MK1::IdPattern, stem, letter));
    return ids;
}

std::vector<std::string> plain(std::span<const std::string_view> names) {
    return {names.begin(), names.end()};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One store of assignments: the ids a family's map or one of its pages creates.
struct Store {
    const char* name;
    std::vector<std::string> ids;
    size_t count;
};

void PrintTo(const Store& store, std::ostream* os) {
    *os << store.name;
}

std::vector<Store> stores() {
    using namespace S;
    return {
        {"D2map", plain(DirixD2::MapControls), 17},
        {"D2page", plain(DirixD2::PageControls), 47},
        {"F1page", plain(DirixF1::PageControls), 38},
        {"S2MK1map",
         plain(DirixS2MK1::EffectUnitControls) + plain(DirixS2MK1::MixerControls) +
             joined(DirixS2MK1::ChannelStems, {"A", "B"}),
         16 + 9 + 20},
        {"S2MK1pageA", joined(DirixS2MK1::DeckPageStems, {"A"}), 17},
        {"S2MK1pageB", joined(DirixS2MK1::DeckPageStems, {"B"}), 17},
        {"S2MK2map", plain(DirixS2MK2::MapControls), 45},
        {"S2MK2page", plain(DirixS2MK2::PageControls), 34},
        {"S4MK1map",
         plain(DirixS4MK1::EffectUnitControls) + plain(DirixS4MK1::MixerControls) +
             joined(DirixS4MK1::ChannelStems, {"A", "B", "C", "D"}),
         18 + 12 + 44},
        // The template-level store and a page of each side hold no id twice between them.
        {"S4MK1mapAndBothSides",
         plain(DirixS4MK1::EffectUnitControls) + plain(DirixS4MK1::MixerControls) +
             joined(DirixS4MK1::ChannelStems, {"A", "B", "C", "D"}) + joined(DirixS4MK1::DeckPageStems, {"AC", "BD"}),
         74 + 50},
        {"S4MK2map", plain(DirixS4MK2::MapControls), 89},
        {"S4MK2page", plain(DirixS4MK2::PageControls), 54},
        {"S5map", plain(DirixS5::MapControls), 73},
        {"S5page", plain(DirixS5::PageControls), 48},
        {"S8map", plain(DirixS8::MapControls), 63},
        {"S8page", plain(DirixS8::PageControls), 94},
        {"X1MK1page", plain(DirixX1MK1::PageControls), 44},
        {"X1MK2page", plain(DirixX1MK2::PageControls), 56},
        {"Z1page", plain(DirixZ1::PageControls), 20},
        {"Z2page", plain(DirixZ2::PageControls), 53},
    };
}

class DirixControlNames : public ::testing::TestWithParam<Store> {};

TEST_P(DirixControlNames, AreUniqueAndComeBackFromAFileUnchanged) {
    const Store& store = GetParam();
    ASSERT_EQ(store.ids.size(), store.count);
    EXPECT_EQ(std::set<std::string>(store.ids.begin(), store.ids.end()).size(), store.ids.size());

    // Each assignment carries its position as its MIDI number, so that a read that matched the wrong element shows.
    AssignmentMap written("controls", 0);
    for (size_t i = 0; i < store.ids.size(); ++i) {
        auto a = makeAssignment(KindButton, store.ids[i]);
        a->setMcuNumberRecursive(static_cast<uint32_t>(i));
        a->name = store.ids[i];
        written.addAssignment(std::move(a), ControlClass::Button | static_cast<uint32_t>(i), 0, true);
    }
    pugi::xml_document document;
    writeAssignmentMapXml(written, document.append_child("device"), false);
    const std::string text = documentText(document);

    Fragment parsed(text);
    ASSERT_TRUE(parsed.result) << parsed.result.description();
    std::set<std::string> stored;
    for (const pugi::xml_node element : parsed.root().first_child().children())
        stored.insert(element.attribute("id").value());
    EXPECT_EQ(stored, std::set<std::string>(store.ids.begin(), store.ids.end()));

    AssignmentMap read("controls", 0);
    for (size_t i = 0; i < store.ids.size(); ++i)
        read.addAssignment(makeAssignment(KindButton, store.ids[i]), ControlClass::Button | static_cast<uint32_t>(i), 0,
                           true);
    ASSERT_TRUE(readAssignmentMapXml(read, parsed.root().first_child(), false));
    for (size_t i = 0; i < store.ids.size(); ++i) {
        const Assignment* a = read.findAssignmentById(store.ids[i]);
        ASSERT_NE(a, nullptr) << store.ids[i];
        EXPECT_EQ(a->name, store.ids[i]);
        EXPECT_EQ(a->midiNumber, i) << store.ids[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, DirixControlNames, ::testing::ValuesIn(stores()),
                         [](const ::testing::TestParamInfo<Store>& info) { return std::string(info.param.name); });

// The names every default template may use: the family's lists (the first-generation deck models' stems joined with
// their letters).
std::set<std::string> familyNames(S::DirixModel model) {
    using namespace S;
    std::vector<std::string> all;
    switch (model) {
    case DirixModel::D2:
        all = plain(DirixD2::MapControls) + plain(DirixD2::PageControls);
        break;
    case DirixModel::F1:
        all = plain(DirixF1::PageControls);
        break;
    case DirixModel::S2MK1:
        all = plain(DirixS2MK1::EffectUnitControls) + plain(DirixS2MK1::MixerControls) +
              joined(DirixS2MK1::ChannelStems, {"A", "B"}) + joined(DirixS2MK1::DeckPageStems, {"A", "B"});
        break;
    case DirixModel::S2MK2:
        all = plain(DirixS2MK2::MapControls) + plain(DirixS2MK2::PageControls);
        break;
    case DirixModel::S4MK1:
        all = plain(DirixS4MK1::EffectUnitControls) + plain(DirixS4MK1::MixerControls) +
              joined(DirixS4MK1::ChannelStems, {"A", "B", "C", "D"}) + joined(DirixS4MK1::DeckPageStems, {"AC", "BD"});
        break;
    case DirixModel::S4MK2:
        all = plain(DirixS4MK2::MapControls) + plain(DirixS4MK2::PageControls);
        break;
    case DirixModel::S5:
        all = plain(DirixS5::MapControls) + plain(DirixS5::PageControls);
        break;
    case DirixModel::S8:
        all = plain(DirixS8::MapControls) + plain(DirixS8::PageControls);
        break;
    case DirixModel::X1MK1:
        all = plain(DirixX1MK1::PageControls);
        break;
    case DirixModel::X1MK2:
        all = plain(DirixX1MK2::PageControls);
        break;
    case DirixModel::Z1:
        all = plain(DirixZ1::PageControls);
        break;
    case DirixModel::Z2:
        all = plain(DirixZ2::PageControls);
        break;
    }
    return {all.begin(), all.end()};
}

// Every control of every default template (LED children apart) is named from its family's list.
TEST(DirixControlNameMatching, DefaultTemplatesUseTheFamilyNames) {
    for (const S::DirixModelInfo& info : S::dirixModels()) {
        SCOPED_TRACE(info.typeName);
        const std::set<std::string> allowed = familyNames(info.model);
        const auto handler = S::makeDirixMapHandler(info.model, nullptr, 0);
        const auto& map = static_cast<const S::DirixMap&>(*handler->getCurrentTemplate());
        size_t seen = 0;
        auto check = [&](const AssignmentMap& store) {
            for (const Assignment* a : store.assignments())
                if (a->kind != KindLed) {
                    EXPECT_TRUE(allowed.contains(a->id)) << a->id;
                    ++seen;
                }
        };
        check(map);
        for (size_t c = 0; c < info.sections; ++c)
            for (size_t p = 0; p < map.collectionAt(c)->pageCount(); ++p)
                check(*map.collectionAt(c)->getPage(p));
        EXPECT_GT(seen, 0u);
    }
}

// The name an assignment called ownName gets from a file that stored an element under storedName.
std::string nameAfterReading(std::string_view ownName, std::string_view storedName) {
    AssignmentMap map("controls", 0);
    map.addAssignment(makeAssignment(KindButton, std::string(ownName)), ControlClass::Button | 1, 0, true);
    pugi::xml_document document;
    pugi::xml_node controls = document.append_child("controls");
    pugi::xml_node button = controls.append_child("button");
    button.append_attribute("id") = std::string(storedName).c_str();
    button.append_child("name").text() = "read";
    readAssignmentMapXml(map, controls, false);
    return map.findAssignmentById(ownName)->name;
}

TEST(DirixControlNameMatching, NearNamesAreDifferentControls) {
    struct Case {
        std::string own;
        std::string stored;
        bool matches;
    };
    const std::string cueOnMap = S::formatTwoArguments(S::DirixS4MK1::IdPattern, "Cue", "A");
    const std::string cueOnPage = S::formatTwoArguments(S::DirixS4MK1::IdPattern, "Cue", "AC");
    const Case cases[] = {
        {"Left < Beat", "Left < Beat", true},
        {"Right Beat >", "Right Beat >", true},
        {"FX1D/W", "FX1D/W", true},
        {"7Segment", "7Segment", true},
        {"ButtonFx1b1", "ButtonFx1B1", false}, // S4 MK2 against S2 MK2: case counts
        {"ButtonFx1B1", "ButtonFx1B", false},
        {"ButtonCueA", "ButtonCueAc", false}, // S4 MK2 map against its pages
        {"ButtonFx1bLeft", "ButtonFx1BLeft", false},
        {cueOnMap, cueOnPage, false},
        {cueOnMap, "Cue", false},
        {"Left Play", "LeftPlay", false},
        {"Left Play", "Left Play ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nameAfterReading(c.own, c.stored) == "read", c.matches) << c.own << " / " << c.stored;
    EXPECT_EQ(cueOnMap, "Cue_A");
    EXPECT_EQ(cueOnPage, "Cue_AC");
}

TEST(DirixControlNameMatching, FormatTwoArgumentsReplacesEachPlaceholderOnce) {
    struct Case {
        const char* format;
        const char* first;
        const char* second;
        const char* expected;
    };
    const Case cases[] = {
        {"%1%_%2%", "GainT", "C", "GainT_C"}, {"%2%-%1%-%2%", "x", "y", "y-x-y"},
        {"%1%_%2%", "%2%", "%1%", "%2%_%1%"}, // arguments are never read as placeholders
        {"plain", "a", "b", "plain"},         {"%1%_%2%", "", "", "_"},
        {"%3%%1", "a", "b", "%3%%1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S::formatTwoArguments(c.format, c.first, c.second), c.expected) << c.format;
}

} // namespace
} // namespace OV::QHL2
