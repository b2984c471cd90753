// A second launch's cost, from its exec to the request written and to its end, beside
// `true` and a bare socket client. This process stands in for the running copy: it holds
// the lock beside the launch socket, listens on it, notes when each request line arrives
// and confirms it. Every command runs with XDG_RUNTIME_DIR pointing here.
//
//   bq_handover_bench RUNS COMMAND... [-- COMMAND...]...
//
// Commands are separated by "--". Prints the median, minimum and maximum of each, and of
// each process's CPU time.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Figures {
    std::vector<double> request; // exec to the request line read here
    std::vector<double> whole;   // exec to the process reaped
    std::vector<double> cpu;     // the process's user and system time, which load sways less
};

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void print(const char* what, const std::vector<double>& values) {
    if (values.empty()) {
        std::printf("  %-26s -\n", what);
        return;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    std::printf("  %-26s median %7.2f ms  min %7.2f  max %7.2f  (n=%zu)\n", what, median(values),
                *low, *high, values.size());
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s RUNS COMMAND... [-- COMMAND...]...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<std::vector<char*>> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            commands.emplace_back();
        else
            commands.back().push_back(argv[i]);
    }

    char folder[] = "/tmp/bq-handover-bench.XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("XDG_RUNTIME_DIR", folder, 1);
    const std::string socketPath =
        std::string(folder) + "/brindlequay-" + std::to_string(getuid()) + ".socket";
    // Held, as the running copy holds it: a launch that finds nobody listening would
    // become the program.
    const int lock = open((socketPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    flock(lock, LOCK_EX | LOCK_NB);
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(server, 16) != 0) {
        std::perror("listen");
        return 1;
    }

    std::atomic<double> lastRequest = 0;
    std::thread listener([&] {
        for (;;) {
            const int client = accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            char line[256];
            std::size_t size = 0;
            while (size < sizeof line) {
                const ssize_t n = read(client, line + size, sizeof line - size);
                if (n <= 0)
                    break;
                size += std::size_t(n);
                if (std::memchr(line, '\n', size)) {
                    lastRequest = nowMs();
                    (void)!write(client, "ok\n", 3);
                    break;
                }
            }
            close(client);
        }
    });

    std::vector<Figures> figures(commands.size());
    // Interleaved, so that the machine's load falls on every command alike.
    for (int run = 0; run < runs; ++run) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            std::vector<char*> arguments = commands[c];
            arguments.push_back(nullptr);
            lastRequest = 0;
            pid_t pid = 0;
            const double start = nowMs();
            if (posix_spawn(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
                std::perror(arguments[0]);
                return 1;
            }
            int status = 0;
            rusage usage{};
            wait4(pid, &status, 0, &usage);
            const double end = nowMs();
            figures[c].whole.push_back(end - start);
            const auto ms = [](const timeval& t) {
                return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
            };
            figures[c].cpu.push_back(ms(usage.ru_utime) + ms(usage.ru_stime));
            if (const double request = lastRequest; request > 0)
                figures[c].request.push_back(request - start);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                std::fprintf(stderr, "%s ended with status %d\n", arguments[0], status);
        }
        usleep(20000);
    }

    for (std::size_t c = 0; c < commands.size(); ++c) {
        std::string name;
        for (char* word : commands[c])
            name += std::string(name.empty() ? "" : " ") + word;
        std::printf("%s\n", name.c_str());
        print("exec to request written", figures[c].request);
        print("whole process", figures[c].whole);
        print("CPU time (user + system)", figures[c].cpu);
    }
    shutdown(server, SHUT_RDWR);
    close(server);
    listener.join();
    unlink(socketPath.c_str());
    unlink((socketPath + ".lock").c_str());
    rmdir(folder);
    return 0;
}
