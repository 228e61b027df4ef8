/*
 * A keyboard for a headless weston, which has none: a weston module that adds a seat
 * with a keyboard and presses the keys named in a FIFO. Each line written to the FIFO
 * is a Linux input key code (linux/input-event-codes.h), pressed and released, or
 * several joined by "+", pressed in that order and released the other way round
 * ("56+46" is Alt+C).
 * weston loads it at start-up, before any client, so the shell gives new windows this
 * seat's focus:
 *     QUILLON_KEYS=FIFO weston --backend=headless-backend.so --modules=/path/to/module.so
 */
#include <libweston/libweston.h>

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <wayland-server.h>

/* libweston exports these for backends; its public headers leave them out. */
void weston_seat_init(struct weston_seat* seat, struct weston_compositor* ec,
                      const char* seat_name);
int weston_seat_init_keyboard(struct weston_seat* seat, struct xkb_keymap* keymap);
void notify_key(struct weston_seat* seat, const struct timespec* time, uint32_t key,
                enum wl_keyboard_key_state state, enum weston_key_state_update update_state);

struct keyboard {
    struct weston_seat seat;
    char line[64];
    size_t used;
};

static void send(struct keyboard* keyboard, uint32_t key, enum wl_keyboard_key_state state) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    notify_key(&keyboard->seat, &now, key, state, STATE_UPDATE_AUTOMATIC);
}

/* A line of key codes joined by "+"; one that is not all numbers presses nothing. */
static void press(struct keyboard* keyboard, const char* line) {
    uint32_t keys[8];
    size_t count = 0;
    const char* at = line;
    for (;;) {
        char* end;
        const unsigned long key = strtoul(at, &end, 10);
        if (end == at || count == sizeof keys / sizeof keys[0])
            return;
        keys[count++] = (uint32_t)key;
        if (*end == '\0')
            break;
        if (*end != '+')
            return;
        at = end + 1;
    }
    for (size_t i = 0; i < count; ++i)
        send(keyboard, keys[i], WL_KEYBOARD_KEY_STATE_PRESSED);
    while (count > 0)
        send(keyboard, keys[--count], WL_KEYBOARD_KEY_STATE_RELEASED);
}

static int readable(int fd, uint32_t mask, void* data) {
    struct keyboard* keyboard = data;
    char byte;
    (void)mask;
    while (read(fd, &byte, 1) == 1) {
        if (byte != '\n') {
            if (keyboard->used + 1 < sizeof keyboard->line)
                keyboard->line[keyboard->used++] = byte;
            continue;
        }
        keyboard->line[keyboard->used] = '\0';
        keyboard->used = 0;
        press(keyboard, keyboard->line);
    }
    return 0;
}

WL_EXPORT int wet_module_init(struct weston_compositor* compositor, int* argc, char* argv[]) {
    (void)argc;
    (void)argv;
    const char* path = getenv("QUILLON_KEYS");
    if (!path || !*path) {
        weston_log("keyboard: QUILLON_KEYS names no FIFO\n");
        return -1;
    }
    /* Read and write, so that writers coming and going never leave it at end of file. */
    const int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        weston_log("keyboard: %s: %s\n", path, strerror(errno));
        return -1;
    }
    struct keyboard* keyboard = zalloc(sizeof *keyboard);
    if (!keyboard) {
        close(fd);
        return -1;
    }
    weston_seat_init(&keyboard->seat, compositor, "keyboard");
    if (weston_seat_init_keyboard(&keyboard->seat, NULL) < 0) {
        weston_log("keyboard: no keymap\n");
        return -1;
    }
    wl_event_loop_add_fd(wl_display_get_event_loop(compositor->wl_display), fd, WL_EVENT_READABLE,
                         readable, keyboard);
    weston_log("keyboard: reading key codes from %s\n", path);
    return 0;
}
