#include "TemplateFileTestSupport.h"

#include "OV/QHL2/TemplateCollectionFile.h"

#include <gtest/gtest.h>
#include <iostream>

namespace OV::QHL2 {
namespace {

using namespace TemplateFileTesting;

TEST(TemplateXmlScratch, Print) {
    BoxTemplate map;
    pugi::xml_document document;
    auto root = document.append_child(kTemplateRootElement);
    root.append_attribute("version").set_value(1);
    writeControllerMapXml(map, root, true);
    std::cout << documentText(document);
}

} // namespace
} // namespace OV::QHL2
