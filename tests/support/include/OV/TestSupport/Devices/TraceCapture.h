#pragma once

// The server trace written to a log file in a private folder for one test, with the categories given enabled at
// report level 1; back to the start state afterwards.

#include "OV/QHL2/SERVER/ServerTrace.h"

#include "OV/TestSupport/IPCTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

namespace OV::QHL2::Testing {

class TraceCapture {
public:
    explicit TraceCapture(std::initializer_list<const char*> categories) {
        auto& settings = SERVER::TraceSettings::instance();
        settings.reset();
        settings.setTraceReportLevel(1);
        for (const char* category : categories) {
            settings.addTraceCategory(category);
        }
        settings.setDestination(1, SERVER::TraceDestination::LogFile);
        EXPECT_TRUE(settings.openLogFile(path()));
    }
    ~TraceCapture() { SERVER::TraceSettings::instance().reset(); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::string text() const {
        std::ifstream file(path());
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

private:
    std::string path() const { return m_folder.path() + "/trace.log"; }
    IPCTesting::TempFolder m_folder;
};

} // namespace OV::QHL2::Testing
