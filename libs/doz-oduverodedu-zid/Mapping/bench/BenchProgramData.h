#pragma once

// A private program-data folder for a benchmark run, made on first use and removed at exit: map handlers read and
// write their template files there, never in the machine's real folder.

#include "OV/TestSupport/FolderTestSupport.h"

#include <cstdlib>
#include <malloc.h>

namespace OV::QHL2::Bench {

class BenchProgramData {
public:
    BenchProgramData() {
        setenv("OV_PROGRAMDATA_DIR", m_folder.path().c_str(), 1);
        // Freed trees stay with the allocator, so that no benchmark pays for the kernel handing pages back and forth
        // while another does not.
        mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
        mallopt(M_MMAP_THRESHOLD, 512 * 1024 * 1024);
    }

private:
    TestSupport::ScratchFolder m_folder;
};

inline const BenchProgramData& benchProgramData() {
    static const BenchProgramData folder;
    return folder;
}

} // namespace OV::QHL2::Bench
