/* Presses keys in KWin as a keyboard would, through its fake-input protocol, so that
 * KWin's own shortcuts (and the global shortcuts it runs for the portal) see them.
 *   bq_kwin_keys COMBINATION...     e.g. meta+space ctrl+alt+k escape
 * Modifiers go down in order, the key is pressed and released, the modifiers come up in
 * reverse order. Prints, per combination, the CLOCK_MONOTONIC time in nanoseconds at
 * which its last key went down. Needs WAYLAND_DISPLAY of the KWin session. */
#include "fake-input-client-protocol.h"

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input* fake_input;

static void announced(void* data, struct wl_registry* registry, uint32_t name,
                      const char* interface, uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void withdrawn(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener listener = {announced, withdrawn};

struct named_key {
    const char* name;
    uint32_t code;
};

static const struct named_key keys[] = {
    {"meta", KEY_LEFTMETA},
    {"super", KEY_LEFTMETA},
    {"ctrl", KEY_LEFTCTRL},
    {"alt", KEY_LEFTALT},
    {"shift", KEY_LEFTSHIFT},
    {"space", KEY_SPACE},
    {"escape", KEY_ESC},
    {"return", KEY_ENTER},
    {"tab", KEY_TAB},
    {"a", KEY_A},
    {"b", KEY_B},
    {"c", KEY_C},
    {"d", KEY_D},
    {"e", KEY_E},
    {"f", KEY_F},
    {"g", KEY_G},
    {"h", KEY_H},
    {"i", KEY_I},
    {"j", KEY_J},
    {"k", KEY_K},
    {"l", KEY_L},
    {"m", KEY_M},
    {"n", KEY_N},
    {"o", KEY_O},
    {"p", KEY_P},
    {"q", KEY_Q},
    {"r", KEY_R},
    {"s", KEY_S},
    {"t", KEY_T},
    {"u", KEY_U},
    {"v", KEY_V},
    {"w", KEY_W},
    {"x", KEY_X},
    {"y", KEY_Y},
    {"z", KEY_Z},
};

static int code_of(const char* name, size_t length) {
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; i++) {
        if (strlen(keys[i].name) == length && strncmp(keys[i].name, name, length) == 0)
            return (int)keys[i].code;
    }
    return -1;
}

static void key(uint32_t code, uint32_t state) {
    org_kde_kwin_fake_input_keyboard_key(fake_input, code, state);
}

/* Parses one combination into `codes`; returns their count, or -1 for an unknown name. */
static int parse(const char* combination, uint32_t* codes, int capacity) {
    int count = 0;
    const char* part = combination;
    while (*part && count < capacity) {
        const char* end = strchr(part, '+');
        const size_t length = end ? (size_t)(end - part) : strlen(part);
        const int code = code_of(part, length);
        if (code < 0)
            return -1;
        codes[count++] = (uint32_t)code;
        part = end ? end + 1 : part + length;
    }
    return count;
}

int main(int argc, char** argv) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, NULL);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr, "the compositor offers no fake input\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "Brindlequay tests", "press keys");
    for (int i = 1; i < argc; i++) {
        uint32_t codes[8];
        const int count = parse(argv[i], codes, 8);
        if (count <= 0) {
            fprintf(stderr, "unknown key in %s\n", argv[i]);
            return 2;
        }
        for (int k = 0; k < count - 1; k++)
            key(codes[k], WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_display_flush(display);
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        key(codes[count - 1], WL_KEYBOARD_KEY_STATE_PRESSED);
        wl_display_flush(display);
        printf("%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        for (int k = count - 1; k >= 0; k--)
            key(codes[k], WL_KEYBOARD_KEY_STATE_RELEASED);
        wl_display_roundtrip(display);
    }
    wl_display_disconnect(display);
    return 0;
}
