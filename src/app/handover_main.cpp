// The command users, the desktop and its shortcuts run. While the program runs, it hands
// the request to it and ends, having loaded nothing but the C library: a hotkey's launch
// must not wait for a toolkit to load. Otherwise, and for anything it does not know
// (--help, --version, a wrong argument), it becomes the program, which is installed
// beside it and decides the rest, races between launches included.
#include "handover/LaunchChannel.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The request for what is on the command line; empty for anything the program reads.
std::string requestFor(int argc, char* argv[]) {
    if (argc == 1)
        return "open";
    if (argc != 2)
        return {};
    const std::string_view argument = argv[1];
    if (argument == "--settings")
        return "settings";
    if (argument == "--quit")
        return "quit";
    if (const std::string_view hotkey = LaunchChannel::hotkeyForArgument(argument); !hotkey.empty())
        return "hotkey " + std::string(hotkey);
    return {};
}

// This executable's absolute path, links resolved.
std::string ownPath() {
    char path[PATH_MAX];
    const ssize_t size = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return size > 0 ? std::string(path, std::size_t(size)) : std::string();
}

} // namespace

int main(int argc, char* argv[]) {
    // The running copy confirms once its event loop takes the line; a copy that has just
    // started may take a while to get there.
    constexpr int kConfirmMs = 15000;
    if (const std::string request = requestFor(argc, argv); !request.empty()) {
        const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
        const std::string line = LaunchChannel::requestLine(request, token ? token : "");
        if (LaunchChannel::deliver(LaunchChannel::defaultSocketPath(), line, kConfirmMs) ==
            LaunchChannel::Delivery::delivered)
            return 0;
    }

    const std::string self = ownPath();
    if (self.empty()) {
        std::perror("brindlequay: /proc/self/exe");
        return 127;
    }
    const std::string program = self.substr(0, self.rfind('/') + 1) + BQ_PROGRAM_FROM_LAUNCHER;
    // Named by this path, the program knows which command starts it: its shortcuts and
    // autostart entry name this one.
    argv[0] = const_cast<char*>(self.c_str());
    ::execv(program.c_str(), argv);
    std::fprintf(stderr, "brindlequay: cannot start %s: %s\n", program.c_str(),
                 std::strerror(errno));
    return 127;
}
