// Starts a program and prints the milliseconds from its exec to the moment its top-level
// window, found by name, first shows a block of the given colour (the painted draft's
// current-colour box, 32 x 93 pixels). For bench/startup.sh, under an X server.
//   first_paint NAME R G B program [arguments...]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

Window FindNamed(Display* display, Window parent, const char* name)
{
    Window root = 0, up = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) && title) {
            if (std::strncmp(title, name, std::strlen(name)) == 0) found = children[i];
            XFree(title);
        }
    }
    if (children) XFree(children);
    return found;
}

// Pixels of the colour in the window now (0 when it cannot be read yet).
int ColourPixels(Display* display, Window window, unsigned long colour)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return 0;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return 0;
    int count = 0;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) count += (XGetPixel(image, x, y) & 0xFFFFFF) == colour;
    XDestroyImage(image);
    return count;
}

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;  // a window that went away between the query and the read
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: first_paint NAME R G B program [arguments...]\n");
        return 2;
    }
    const char* name = argv[1];
    const unsigned long colour = (std::strtoul(argv[2], nullptr, 10) << 16) |
                                 (std::strtoul(argv[3], nullptr, 10) << 8) |
                                 std::strtoul(argv[4], nullptr, 10);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_paint: no display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const double start = Now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[5], argv + 5);
        _exit(127);
    }
    double painted = -1;
    Window window = 0;
    while (Now() - start < 20000) {
        if (!window) window = FindNamed(display, DefaultRootWindow(display), name);
        if (window && ColourPixels(display, window, colour) >= 32 * 93) {
            painted = Now() - start;
            break;
        }
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) break;
        usleep(500);
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (painted < 0) {
        std::fprintf(stderr, "first_paint: %s showed no painted draft\n", name);
        return 1;
    }
    std::printf("%.1f\n", painted);
    return 0;
}
