// Start-up probe: starts a window program on the X server of $DISPLAY and
// reports the time from process start to the first frame that shows the
// picture, and the peak memory of the process up to then.
//
//   startup_probe <program> [args...]   ->  "<milliseconds> <peak-kB>"
//
// The first painted frame is recognised by the picture's light-yellow
// background (255, 255, 128) at the picture's top-left, which both the
// program and the bare window draw at window pixel (41, 32).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

constexpr int kProbeX = 39 + 2;
constexpr int kProbeY = 30 + 2;
constexpr unsigned long kPictureBackground = 0xFFFF80;

unsigned long PixelAt(Display* display, Window window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const unsigned long pixel = image->f.get_pixel(image, 0, 0) & 0xFFFFFF;
  image->f.destroy_image(image);
  return pixel;
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <program> [args...]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = XDefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execv(argv[1], argv + 1);
    _exit(127);
  }
  const auto deadline = start + std::chrono::seconds(30);
  Window window = 0;
  // 1. The program's top-level window is mapped.
  while (window == 0 && std::chrono::steady_clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == root && !event.xmap.override_redirect) {
        window = event.xmap.window;
      }
    }
    if (window == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  // 2. Its first frame with the picture is on the screen.
  bool painted = false;
  while (window != 0 && std::chrono::steady_clock::now() < deadline) {
    if (PixelAt(display, window, kProbeX, kProbeY) == kPictureBackground) {
      painted = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  const auto end = std::chrono::steady_clock::now();
  kill(child, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  XCloseDisplay(display);
  if (!painted) {
    std::fprintf(stderr, "no painted frame within 30 s\n");
    return 1;
  }
  const double ms = std::chrono::duration<double, std::milli>(end - start).count();
  std::printf("%.2f %ld\n", ms, usage.ru_maxrss);
  return 0;
}
