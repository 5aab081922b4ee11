#pragma once
// A device that refuses bytes half-way, for tests of file writing: while a FileSizeLimit
// lives, no file of this process may grow beyond the given size. The kernel fails the write
// there as a full disk would ("File too large" instead of "No space left on device"), for
// root too, and the process is not killed for it.

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace tarvik::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_saved), 0);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

} // namespace tarvik::test
