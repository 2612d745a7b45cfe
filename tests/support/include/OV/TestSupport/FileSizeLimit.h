#pragma once

// A disk that is full, for the life of the object: the process's file-size limit is set so low that every write
// that grows a file fails (EFBIG, "File too large"), as a write to a full disk fails. The limit binds the super-user
// too, and the signal it raises is ignored. It holds for the whole process: keep the scope to the writes under test.

#include <csignal>
#include <sys/resource.h>

namespace OV::TestSupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes = 1) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = m_saved;
        tiny.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return m_set; }

private:
    struct rlimit m_saved {};
    void (*m_handler)(int) = SIG_DFL;
    bool m_set = false;
};

} // namespace OV::TestSupport
