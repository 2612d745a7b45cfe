#pragma once

// Comparison of a painted picture with its golden PNG beside the tests. With OV_UPDATE_GOLDEN set, the picture is
// written as the golden one instead and the test is skipped (then look at each picture before committing it).

#include "OV/GP/FileStream.h"
#include "OV/TestSupport/TestPaths.h"
#include "OV/UIA/Picture.h"
#include "OV/UIA/PictureFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace OV::QWL::Testing {

// The golden picture of the name in the tests' data folder ("golden/<name>").
inline void expectGoldenPng(const UIA::Picture& picture, const std::string& name) {
    const std::filesystem::path file = std::filesystem::path(OV_TEST_DATA_DIR) / "golden" / name;
    if (std::getenv("OV_UPDATE_GOLDEN") != nullptr) {
        UIA::writePNGFile(picture, file);
        GTEST_SKIP() << "wrote " << file;
    }
    UIA::Picture golden;
    GP::FileStream stream;
    ASSERT_TRUE(stream.fileStorage()->open(file, GP::kStorageRead)) << file;
    ASSERT_TRUE(golden.loadPNG(stream, false)) << file;
    ASSERT_EQ(golden.width(), picture.width());
    ASSERT_EQ(golden.height(), picture.height());
    const std::size_t count = std::size_t(picture.width()) * std::size_t(picture.height());
    EXPECT_TRUE(std::equal(golden.pixels(), golden.pixels() + count, picture.pixels())) << "differs from " << file;
}

} // namespace OV::QWL::Testing
