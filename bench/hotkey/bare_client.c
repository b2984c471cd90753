/* The least a second launch can do: connect to the launch socket, write the request and
   read the confirmation. The floor under the launcher's figures. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

int main(void) {
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    snprintf(address.sun_path, sizeof address.sun_path, "%s/brindlequay-%u.socket",
             runtime ? runtime : "/tmp", (unsigned)getuid());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || connect(fd, (struct sockaddr*)&address, sizeof address) != 0)
        return 1;
    static const char line[] = "hotkey launchBrindlequay\n";
    if (write(fd, line, sizeof line - 1) != (ssize_t)(sizeof line - 1))
        return 1;
    char reply[8];
    return read(fd, reply, sizeof reply) == 3 && memcmp(reply, "ok\n", 3) == 0 ? 0 : 1;
}
