// The templates that handlers make for reading: every family that keeps its page collections in template files
// makes them without those pages (reading replaces them), and a template element reads into such a template as
// into a new one.

#include "TemplateFileTestSupport.h"
#include "groovebox/GrooveTestSupport.h"

#include "OV/QHL2/AudioDirixMaps.h"
#include "OV/QHL2/PlenaraDirix.h"
#include "OV/QHL2/ZeffaMaps.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OV::QHL2 {
namespace {

using TemplateFileTesting::Fragment;
using TemplateFileTesting::printedTemplate;

struct ReadingCase {
    std::string name;
    std::function<std::unique_ptr<MapHandler>()> make;
};

void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.name;
}

std::vector<ReadingCase> readingCases() {
    std::vector<ReadingCase> cases = {
        {"TestBox", [] { return std::make_unique<TemplateFileTesting::BoxHandler>(); }},
        {"Zeffa1", [] { return std::make_unique<ZEFFA::Zeffa1MapHandler>(); }},
        {"AudioDirix1", [] { return std::make_unique<AD1::MapHandler>(); }},
        {"PlenaraDirix", [] { return std::make_unique<Plenara::DirixMK1::MapHandler>(nullptr, 1); }},
    };
    for (const GrooveTesting::Family& family : GrooveTesting::families())
        cases.push_back({std::string("Brakka") + family.name, [&family] { return family.makeHandler(nullptr); }});
    return cases;
}

// What reading gives that the printed element does not show: per page collection the current page and per page its
// kind, names and assignments (id, control id, control flags, enabled, LED children), then the printed element.
std::string describe(const ControllerMap& map) {
    std::string text;
    for (uint32_t c = 0; c < map.getPageCollectionCount(); ++c) {
        const AssignmentMapCollBase* pages = map.getPageCollection(c, 0);
        if (pages == nullptr)
            continue;
        text += pages->name() + " current " + std::to_string(pages->indexOf(pages->currentPage())) + "\n";
        for (size_t p = 0; p < pages->pageCount(); ++p) {
            const AssignmentMap& page = *pages->getPage(p);
            text += " " + page.name() + " '" + page.displayName() + "' " + std::to_string(page.mapKind()) + "\n";
            for (const Assignment* a : page.assignments()) {
                text += "  " + a->id + " " + std::to_string(a->controlId) + " " + std::to_string(a->controlFlags) +
                        (a->enabled ? " on" : " off");
                for (const Assignment* child : a->ledChildren)
                    text += " " + child->id;
                text += "\n";
            }
        }
    }
    return text + printedTemplate(map);
}

class TemplateForReading : public testing::TestWithParam<ReadingCase> {};

TEST_P(TemplateForReading, HasNoFilePagesAndReadsAsANewTemplate) {
    const std::unique_ptr<MapHandler> handler = GetParam().make();
    // A template whose last page of the first collection is current and holds a changed value, so that reading has
    // something to carry.
    const std::unique_ptr<ControllerMap> written = handler->createTemplate();
    AssignmentMapCollBase* first = written->getPageCollection(0, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_GT(first->pageCount(), 0u);
    first->setCurrentPage(first->getPage(first->pageCount() - 1));
    if (!first->currentPage()->assignments().empty())
        first->currentPage()->assignments().front()->lastValue = 1;
    const Fragment parsed(printedTemplate(*written));
    ASSERT_TRUE(parsed.result);

    const std::unique_ptr<ControllerMap> bare = handler->createTemplateForReading();
    for (uint32_t c = 0; c < bare->getPageCollectionCount(); ++c) {
        if (const AssignmentMapCollBase* pages = bare->getPageCollection(c, 0)) {
            EXPECT_EQ(pages->pageCount(), 0u) << pages->name();
        }
    }

    const std::unique_ptr<ControllerMap> fresh = handler->createTemplate();
    ASSERT_TRUE(readControllerMapXml(*fresh, parsed.root(), true));
    ASSERT_TRUE(readControllerMapXml(*bare, parsed.root(), true));
    EXPECT_EQ(describe(*bare), describe(*fresh));
    EXPECT_EQ(printedTemplate(*bare), printedTemplate(*written));
}

INSTANTIATE_TEST_SUITE_P(Families, TemplateForReading, testing::ValuesIn(readingCases()),
                         [](const testing::TestParamInfo<ReadingCase>& info) { return info.param.name; });

} // namespace
} // namespace OV::QHL2
