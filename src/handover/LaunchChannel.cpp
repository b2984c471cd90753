/*
 * Builds and sends launch requests over a Unix stream socket using only POSIX calls.
 * defaultSocketPath picks the per-user socket location. hotkeyForArgument maps command-line names
 * to stored hotkey names. requestLine turns a request and optional token into one line. deliver
 * connects without blocking, writes the whole line, then reads until a line end and maps the
 * outcome to a Delivery value.
 */
#include "handover/LaunchChannel.h"

#include <utility>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace LaunchChannel {
namespace {

// The characters a token may keep as they are; every other byte is percent-encoded by requestLine.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// A monotonic clock, so deadlines do not move when the wall clock is set.
long long nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Waits for `events` on `fd` until `deadline`; false once it has passed.
bool waitFor(int fd, short events, long long deadline) {
    // An interrupted poll loops with the time left recomputed, so signals neither end the wait
    // early nor stretch it.
    for (;;) {
        const long long left = deadline - nowMs();
        if (left <= 0)
            return false;
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, int(left));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

// Owns one non-blocking, close-on-exec socket and closes it when it goes out of scope; fd() is
// negative when creation failed.
class Socket {
public:
    Socket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::string defaultSocketPath() {
    std::string dir;
    struct stat info {};
    // The runtime folder is used only when it exists as a folder; TMPDIR is taken without that
    // check.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && *runtime && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode))
        dir = runtime;
    else if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp)
        dir = tmp;
    else
        dir = "/tmp";
    // Trailing slashes are trimmed so "/tmp/" gives "/tmp/brindlequay-<uid>.socket", not a doubled
    // slash.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir + "/brindlequay-" + std::to_string(::getuid()) + ".socket";
}

std::string_view hotkeyForArgument(std::string_view argument) {
    // Left is the argument accepted, right the stored hotkey name; the stored names also appear on
    // the left, so each maps to itself.
    static constexpr std::pair<std::string_view, std::string_view> kArguments[] = {
        {"launchBrindlequay", "launchBrindlequay"},
        {"browseFileManagerWindows", "browseFinderWindows"},
        {"loadSelectedFilesFromFileManager", "loadSelectedFilesFromFinder"},
        {"browseFinderWindows", "browseFinderWindows"},
        {"loadSelectedFilesFromFinder", "loadSelectedFilesFromFinder"},
    };
    for (const auto& [name, hotkey] : kArguments)
        if (argument == name)
            return hotkey;
    return {};
}

// Example: request "open" with token "a b" gives "open\ta%20b\n", the space (0x20) becoming %,
// '2', '0'.
std::string requestLine(std::string_view request, std::string_view activationToken) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line(request);
    if (!activationToken.empty()) {
        line += '\t';
        for (const char c : activationToken) {
            const auto byte = static_cast<unsigned char>(c);
            if (isUnreserved(byte)) {
                line += c;
            } else {
                line += '%';
                line += kHex[byte >> 4];
                line += kHex[byte & 0xf];
            }
        }
    }
    // The newline ends the request; without a token the line is just the request and "\n".
    return line + '\n';
}

Delivery deliver(const std::string& socketPath, std::string_view line, int waitMs) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its terminator must fit sun_path; a longer path is reported as nobody
    // listening.
    if (socketPath.size() >= sizeof(address.sun_path))
        return Delivery::nobodyListening;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const Socket socket;
    if (socket.fd() < 0)
        return Delivery::nobodyListening;
    // A listener's backlog takes the connection at once; a full one counts as nobody
    // listening yet, and the caller looks again.
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return Delivery::nobodyListening;

    // Each of the two steps, writing and reading the reply, gets its own `waitMs` from when it
    // starts.
    long long deadline = nowMs() + waitMs;
    std::size_t written = 0;
    // Non-blocking sends may write part of the line; the loop resumes from `written` and waits for
    // room when the buffer is full.
    while (written < line.size()) {
        const ssize_t n =
            ::send(socket.fd(), line.data() + written, line.size() - written, MSG_NOSIGNAL);
        if (n > 0)
            written += std::size_t(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return Delivery::lost;
        else if (!waitFor(socket.fd(), POLLOUT, deadline))
            return Delivery::lost;
    }

    // The holder confirms with one line; a holder that closes first has not taken it.
    deadline = nowMs() + waitMs;
    std::string reply;
    char buffer[kMaxRequestSize];
    // Reads until a line end arrives, giving up once more than kMaxRequestSize bytes have come
    // without one.
    while (reply.find('\n') == std::string::npos && reply.size() <= kMaxRequestSize) {
        const ssize_t n = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (n > 0)
            reply.append(buffer, std::size_t(n));
        else if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return Delivery::lost;
        else if (!waitFor(socket.fd(), POLLIN, deadline))
            return Delivery::lost;
    }
    // Only a reply beginning with "ok\n" counts as delivered; anything else, even a full line, is
    // lost.
    return reply.compare(0, kTaken.size(), kTaken) == 0 ? Delivery::delivered : Delivery::lost;
}

} // namespace LaunchChannel
