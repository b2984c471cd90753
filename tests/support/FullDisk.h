#pragma once

#include <csignal>
#include <sys/resource.h>

// A disk with no room left, for this process and while it lives: every write that
// would grow a regular file fails (EFBIG), as on a full disk. The file-size limit needs
// no privileges and no mount, so it works wherever the tests run; the signal the kernel
// sends with the refusal is ignored, as a program's write would only fail.
class FullDisk {
public:
    FullDisk() {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        const rlimit none{0, m_old.rlim_max};
        m_ok = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};
