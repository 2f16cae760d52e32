#pragma once

#include <csignal>

#if defined(_WIN32)

#    include <stdexcept>

// Windows has no per-process file size limit (no RLIMIT_FSIZE, no SIGXFSZ), so a full
// disk cannot be shown this way there: the cases that need it are named in the Windows
// test exclusions, and using it fails loudly instead of writing past the "limit".
using rlim_t = unsigned long long;

class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t)
    {
        throw std::runtime_error("FileSizeLimit: Windows has no per-process file size limit");
    }
};

#else

#    include <sys/resource.h>

// While it lives, every file write of this process past `bytes` fails with EFBIG, as
// on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

#endif
