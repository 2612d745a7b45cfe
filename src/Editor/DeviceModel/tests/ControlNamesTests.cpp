// The control-name vocabulary, the widget property names and the page clipboard's first key.

#include "OV/Editor/ControlNames.h"
#include "OV/Editor/PageClipboard.h"
#include "OV/Editor/WidgetPropertyNames.h"
#include "OV/QHL2/ControlNames.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <set>
#include <span>
#include <string>

using namespace OV;

namespace {

// Every family's list, by family.
const std::map<std::string, std::span<const std::string_view>>& vocabulary() {
    namespace N = ControlNames;
    static const std::map<std::string, std::span<const std::string_view>> lists = {
        {"Brakka", N::Brakka::kAll},
        {"BrakkaMK2", N::BrakkaMK2::kAll},
        {"BrakkaMK3", N::BrakkaMK3::kAll},
        {"BrakkaQuill", N::BrakkaQuill::kAll},
        {"BrakkaQuillMK2", N::BrakkaQuillMK2::kAll},
        {"BrakkaStudio", N::BrakkaStudio::kAll},
        {"BrakkaRove", N::BrakkaRove::kAll},
        {"PlenaraDirix", N::PlenaraDirix::kAll},
        {"SpindraDirixD2", N::SpindraDirixD2::kAll},
        {"SpindraDirixF1", N::SpindraDirixF1::kAll},
        {"SpindraDirixS2", N::SpindraDirixS2::kAll},
        {"SpindraDirixS2MK2", N::SpindraDirixS2MK2::kAll},
        {"SpindraDirixS4", N::SpindraDirixS4::kAll},
        {"SpindraDirixS4MK2", N::SpindraDirixS4MK2::kAll},
        {"SpindraDirixS5", N::SpindraDirixS5::kAll},
        {"SpindraDirixS8", N::SpindraDirixS8::kAll},
        {"SpindraDirixX1MK2", N::SpindraDirixX1MK2::kAll},
        {"SpindraDirixZ1", N::SpindraDirixZ1::kAll},
        {"SpindraDirixZ2", N::SpindraDirixZ2::kAll},
    };
    return lists;
}

std::set<std::string_view> namesOf(const std::string& family) {
    const auto list = vocabulary().at(family);
    return {list.begin(), list.end()};
}

} // namespace

TEST(ControlNames, TheVocabularyHoldsItsDistinctTextsOfLettersDigitsBlanksAndSlashes) {
    std::set<std::string_view> distinct;
    for (const auto& [family, names] : vocabulary()) {
        const std::set<std::string_view> own(names.begin(), names.end());
        EXPECT_EQ(own.size(), names.size()) << family << " lists a name twice";
        for (std::string_view name : names) {
            distinct.insert(name);
            EXPECT_GE(name.size(), 3u) << name;
            EXPECT_LE(name.size(), 23u) << name;
            for (char c : name)
                EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '/') << name;
        }
    }
    EXPECT_EQ(distinct.size(), 1005u);
    for (std::string_view odd : {"KeyZone 1", "KeyZone 16", "FX1D/W", "FX2D/W", "D/W", "LedchainLevelmeterRight"})
        EXPECT_TRUE(distinct.contains(odd)) << odd;
    EXPECT_EQ(ControlNames::PlenaraDirix::KeyZone1, "KeyZone 1");
    EXPECT_EQ(ControlNames::SpindraDirixS4::FX1DW, "FX1D/W");
}

TEST(ControlNames, NamesThatDifferInCaseAreDifferentControlsOfTheirFamilies) {
    struct Pair {
        const char* family;
        std::string_view name;
        const char* otherFamily;
        std::string_view other;
    };
    const Pair pairs[] = {
        {"BrakkaRove", "FswRing", "BrakkaMK3", "FSwRing"},
        {"BrakkaRove", "FswRing", "PlenaraDirix", "FSwRing"},
        {"SpindraDirixS4MK2", "ButtonFx1b1", "SpindraDirixS2MK2", "ButtonFx1B1"},
        {"SpindraDirixS4MK2", "ButtonFx1on", "SpindraDirixS2MK2", "ButtonFx1On"},
        {"SpindraDirixS4MK2", "PotiFx1k1", "SpindraDirixS2MK2", "PotiFx1K1"},
    };
    for (const Pair& p : pairs) {
        EXPECT_TRUE(namesOf(p.family).contains(p.name)) << p.name;
        EXPECT_FALSE(namesOf(p.family).contains(p.other)) << p.other;
        EXPECT_TRUE(namesOf(p.otherFamily).contains(p.other)) << p.other;
        EXPECT_FALSE(namesOf(p.otherFamily).contains(p.name)) << p.name;
    }
    for (const char* family : {"SpindraDirixF1", "SpindraDirixS2", "SpindraDirixS4"})
        EXPECT_TRUE(namesOf(family).contains("Sync")) << family;
}

// The device pictures find a map's assignments by these names: every control the DJ maps create under a name of its
// own is in its family's vocabulary.
TEST(ControlNames, TheNamesTheDJMapsCreateAreInTheirFamiliesVocabulary) {
    namespace Maps = QHL2::Spindra;
    struct MapNames {
        const char* family;
        std::vector<std::span<const std::string_view>> lists;
    };
    const MapNames maps[] = {
        {"SpindraDirixS2MK2", {Maps::DirixS2MK2::MapControls, Maps::DirixS2MK2::PageControls}},
        {"SpindraDirixS4MK2", {Maps::DirixS4MK2::MapControls, Maps::DirixS4MK2::PageControls}},
        {"SpindraDirixS5", {Maps::DirixS5::MapControls, Maps::DirixS5::PageControls}},
        {"SpindraDirixS8", {Maps::DirixS8::MapControls, Maps::DirixS8::PageControls}},
        {"SpindraDirixZ1", {Maps::DirixZ1::PageControls}},
        {"SpindraDirixZ2", {Maps::DirixZ2::PageControls}},
        {"SpindraDirixD2", {Maps::DirixD2::MapControls, Maps::DirixD2::PageControls}},
        {"SpindraDirixX1MK2", {Maps::DirixX1MK2::PageControls}},
    };
    for (const MapNames& map : maps) {
        const std::set<std::string_view> known = namesOf(map.family);
        for (const auto& list : map.lists)
            for (std::string_view name : list)
                EXPECT_TRUE(known.contains(name)) << map.family << " " << name;
    }
}

TEST(WidgetPropertyNames, HandlesEqualThoseMadeElsewhereFromTheSameTexts) {
    ASSERT_EQ(WidgetPropertyNames::kAll.size(), 28u);
    std::set<const GP::InternNode*> distinct;
    for (GP::InternedString name : WidgetPropertyNames::kAll) {
        const std::string text(name.view());
        EXPECT_EQ(name, GP::InternedString::fromString(text)) << text;
        distinct.insert(name.node());
    }
    EXPECT_EQ(distinct.size(), 28u);
    EXPECT_EQ(WidgetPropertyNames::kAll.front().view(), "ShowActive");
    EXPECT_EQ(WidgetPropertyNames::selected.view(), "selected");
    EXPECT_FALSE(WidgetPropertyNames::selected == GP::InternedString::fromString("Selected"));
}

TEST(PageClipboard, StartsWithAKeyNoPageSetHasAndAnEmptyDocument) {
    EXPECT_EQ(pageClipboardKey, "<undefined>");
    EXPECT_TRUE(pageClipboardDocument.first_child().empty());
}
