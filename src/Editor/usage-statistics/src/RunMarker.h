#pragma once

// "uret-init" in the product key is 1 while the product runs. Found 1 when a run begins, it tells that the previous
// run ended without its normal shut-down or exit (a crash or a forced end): that run's marker was never closed.

#include <memory>
#include <string>

namespace ov::uret {

class RunMarker {
public:
    // Reads "uret-init": set means the previous run ended abnormally (and nothing is written); otherwise writes 1.
    explicit RunMarker(const std::string& productName);
    // Writes "uret-init" = 0.
    ~RunMarker();
    RunMarker(const RunMarker&) = delete;
    RunMarker& operator=(const RunMarker&) = delete;

    bool abnormalEnd() const { return m_abnormalEnd; }

    // The process's current marker: replaced by init (the new one is made before the old one closes), closed by
    // shutdown and at normal process exit.
    static void replaceCurrent(const std::string& productName);
    static void closeCurrent();
    static bool currentAbnormalEnd();

private:
    std::string m_productName;
    bool m_abnormalEnd = false;
};

} // namespace ov::uret
