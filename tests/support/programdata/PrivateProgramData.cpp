// Map handlers (the mapping library's, the service's and the editor's) read and write their template collection
// files in the program-data folder when their device or connection state changes. Every test of a binary that links
// this therefore gets a program-data folder of its own, so that no test reads what another wrote and none writes
// into the machine's real folder.

#include "OV/TestSupport/FolderTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

class PrivateProgramData : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        m_folder.emplace();
        m_environment.emplace();
        m_environment->set("OV_PROGRAMDATA_DIR", m_folder->path().string());
    }
    void OnTestEnd(const ::testing::TestInfo&) override {
        m_environment.reset();
        m_folder.reset();
    }

private:
    std::optional<OV::TestSupport::ScratchFolder> m_folder;
    std::optional<OV::TestSupport::ScopedEnvironment> m_environment;
};

// Registered before main runs the tests; the listener list owns the listener.
[[maybe_unused]] const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<PrivateProgramData>().release());
    return true;
}();

} // namespace
