#pragma once

#include <string>
#include <string_view>

// The sending side of the channel between launches of the program, in plain C++ on POSIX
// sockets: the small launcher speaks it before any library of the program is loaded, and
// the program itself uses it for its own hand-over. A request is one line; the running
// copy confirms it with "ok".
namespace LaunchChannel {

// At most this long a line may be, line end included; the running copy drops longer ones.
// Room for a compositor's activation token, percent-encoded, after the longest request.
inline constexpr std::size_t kMaxRequestSize = 1024;
inline constexpr std::string_view kTaken = "ok\n";

// $XDG_RUNTIME_DIR/brindlequay-<uid>.socket, or in the temporary folder without it.
std::string defaultSocketPath();

// The hotkey an argument names, or empty. Each hotkey is named on the command line after
// what it does here; the name it is stored under, which shortcuts made before run, works too.
std::string_view hotkeyForArgument(std::string_view argument);

// `request` is "open", "settings", "quit" or "hotkey <name>"; a launch's activation token
// follows after a tab, percent-encoded (it is the compositor's text and may hold anything).
std::string requestLine(std::string_view request, std::string_view activationToken);

enum class Delivery {
    delivered,       // the running copy confirmed it
    nobodyListening, // no socket, or nobody accepts on it
    lost,            // the listener went away or said nothing within the time
};

// Sends `line` and waits for the confirmation, `waitMs` at most for each step.
Delivery deliver(const std::string& socketPath, std::string_view line, int waitMs);

} // namespace LaunchChannel
