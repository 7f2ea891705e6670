// first_paint: starts a program and reports when its window is mapped and when it is first painted.
//
//   first_paint [--title T] [--timeout S] [--keep] -- PROGRAM [ARGS...]
//
// Times are in milliseconds from just before the program's exec. "Mapped": a top-level window titled T is
// viewable. "Painted": most of that window's pixels differ from the root window's background (run the X
// server with a plain background, e.g. Xvfb -br, black): a mapped Qt window has no background of its own
// until its first paint, so until then it shows what lies beneath it.
// Prints one line "mapped_ms=M painted_ms=P pid=N". Without --keep the program is ended afterwards.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

double NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

// The viewable top-level window titled `title`, or 0.
Window FindWindow(Display* dpy, const std::string& title, XWindowAttributes* attrs) {
  Window root = DefaultRootWindow(dpy), parent = 0, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(dpy, root, &root, &parent, &children, &count)) return 0;
  for (unsigned int i = count; i-- > 0 && !found;) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
    char* name = nullptr;
    if (XFetchName(dpy, children[i], &name) && name) {
      if (title == name) {
        found = children[i];
        *attrs = a;
      }
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

// True when more than half of the window's pixels differ from the root background at the same place.
bool Painted(Display* dpy, Window win, const XWindowAttributes& a, unsigned long background) {
  XImage* img = XGetImage(dpy, win, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return false;
  long differing = 0, total = 0;
  for (int y = 0; y < a.height; y += 4) {
    for (int x = 0; x < a.width; x += 4) {
      ++total;
      if ((XGetPixel(img, x, y) & 0xffffff) != background) ++differing;
    }
  }
  XDestroyImage(img);
  return total > 0 && differing * 2 > total;
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }  // a window may vanish between two calls

}  // namespace

int main(int argc, char** argv) {
  std::string title;
  double timeoutMs = 30000;
  bool keep = false;
  int i = 1;
  for (; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--title") && i + 1 < argc) {
      title = argv[++i];
    } else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc) {
      timeoutMs = std::atof(argv[++i]) * 1000;
    } else if (!std::strcmp(argv[i], "--keep")) {
      keep = true;
    } else if (!std::strcmp(argv[i], "--")) {
      ++i;
      break;
    } else {
      break;
    }
  }
  if (i >= argc || title.empty()) {
    std::fprintf(stderr, "usage: first_paint --title T [--timeout S] [--keep] -- PROGRAM [ARGS...]\n");
    return 2;
  }
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "first_paint: cannot open the display\n");
    return 2;
  }
  XSetErrorHandler(IgnoreXErrors);
  // The background the root shows where no window has painted yet.
  XWindowAttributes rootAttrs{};
  XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &rootAttrs);
  XImage* probe = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, AllPlanes, ZPixmap);
  const unsigned long background = probe ? (XGetPixel(probe, 0, 0) & 0xffffff) : 0;
  if (probe) XDestroyImage(probe);

  const double start = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    // The program's own output goes to stderr: a kept program must not hold our caller's stdout pipe open.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    execvp(argv[i], argv + i);
    _exit(127);
  }
  double mappedMs = -1, paintedMs = -1;
  while (NowMs() - start < timeoutMs) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      std::fprintf(stderr, "first_paint: the program ended before its window was painted\n");
      return 1;
    }
    XWindowAttributes a{};
    if (Window win = FindWindow(dpy, title, &a)) {
      if (mappedMs < 0) mappedMs = NowMs() - start;
      if (Painted(dpy, win, a, background)) {
        paintedMs = NowMs() - start;
        break;
      }
    }
    usleep(2000);  // pacing only; the watch ends at the first painted frame
  }
  std::printf("mapped_ms=%.1f painted_ms=%.1f pid=%d\n", mappedMs, paintedMs, static_cast<int>(pid));
  std::fflush(stdout);
  XCloseDisplay(dpy);
  if (!keep) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  return paintedMs < 0 ? 1 : 0;
}
