/* Records what the screen shows: grabs the root window of $DISPLAY every few
 * milliseconds until SIGTERM or the time limit, keeps each frame as a small
 * grey-level picture (every eighth pixel) with its CLOCK_MONOTONIC time, and
 * writes them to a file: "KSW1", frame count, width, height (uint32 each), then
 * per frame a double (seconds) and width*height bytes. Each frame is written as
 * soon as it is taken, so a reader can follow the screen while it is recorded
 * (the count stays 0 until the recording ends; complete frames are counted
 * from the file's size).
 * Usage: kelvora-screen-watch OUTPUT SECONDS */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { step = 8 };
static volatile sig_atomic_t stop_requested = 0;

static void on_term(int signal_number) {
    (void)signal_number;
    stop_requested = 1;
}

static double now_seconds(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s OUTPUT SECONDS\n", argv[0]);
        return 2;
    }
    double limit = atof(argv[2]);
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    signal(SIGTERM, on_term);
    signal(SIGINT, on_term);
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    uint32_t width = (uint32_t)attributes.width / step, height = (uint32_t)attributes.height / step;
    size_t frame_size = (size_t)width * height, count = 0;
    unsigned char* frame = malloc(frame_size);
    FILE* out = fopen(argv[1], "wb");
    if (!out || !frame) return 1;
    uint32_t header[3] = {0, width, height};
    fwrite("KSW1", 1, 4, out);
    fwrite(header, sizeof header, 1, out);
    fflush(out);
    double started = now_seconds();
    /* Tell the caller the first frame is being taken, so it can start the program. */
    printf("watching\n");
    fflush(stdout);
    while (!stop_requested && now_seconds() - started < limit) {
        double at = now_seconds();
        XImage* image = XGetImage(display, root, 0, 0, (unsigned)attributes.width,
                                  (unsigned)attributes.height, AllPlanes, ZPixmap);
        if (!image) break;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                unsigned long pixel = XGetPixel(image, (int)(x * step), (int)(y * step));
                unsigned r = (pixel >> 16) & 0xff, g = (pixel >> 8) & 0xff, b = pixel & 0xff;
                frame[y * width + x] = (unsigned char)((r * 77 + g * 150 + b * 29) >> 8);
            }
        XDestroyImage(image);
        fwrite(&at, sizeof(double), 1, out);
        fwrite(frame, 1, frame_size, out);
        fflush(out);
        ++count;
        struct timespec pause = {0, 4 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    header[0] = (uint32_t)count;
    fseek(out, 4, SEEK_SET);
    fwrite(header, sizeof header[0], 1, out);
    fclose(out);
    free(frame);
    XCloseDisplay(display);
    return 0;
}
