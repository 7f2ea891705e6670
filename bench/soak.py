#!/usr/bin/python3
"""Soak benchmark: the real nubivex binary under Xvfb, driven as a person would drive it, thousands of times.

    bench/soak.sh [--quick] [--build-dir DIR] [--refreshes N] [--failed-refreshes N] [--forecasts N]
                  [--searches N] [--rounds N] [--write-doc] [--shots DIR]

Run it through bench/soak.sh, which gives it a network namespace of its own and builds what is missing.

The program runs in a private X server, a private D-Bus session and a temporary HOME, as a copy in a temporary
folder whose settings point to the fake weather service on 127.0.0.1 (the recorded Beijing answers). No
accessibility bridge is loaded, as on most desktops. The driver only uses the keyboard and the mouse (XTest):

- a refresh is F5 on the main window; it has ended when the program has replaced its cache file (written
  atomically at the end of every refresh that brought something, so the file's inode changes);
- a failed refresh is F5 while the fake service answers the refresh's three documents with 503 (set through
  its control port); it has ended when the service has answered the three requests, and the page then shows
  the failure (the values kept and marked, "刷新失败" in the status line);
- a forecast fetch is a click on "7日天气" or "8-15日天气" (alternately) on the main page, and a click on "主页"
  shortly after the fake service has seen the request (a click that comes before the list is shown leaves the
  list filled behind the main page, as it would for a person);
- a search is a click on the search button of the city code page, with the words in the box typed anew every
  five searches (北京, 广州, "New York", which the service answers with an empty list, and "Paris", which it
  answers with a 404 page, so the program shows its failure message and the driver closes it). Words that arrive
  garbled (xdotool maps CJK characters to spare keycodes on the fly) make the service answer 404 and the
  program show a message box, which the driver closes and counts.

An action the program ignored because it was still busy (no request came) is repeated and counted.

Work comes in rounds (refreshes, failed refreshes, forecasts and searches mixed in the same proportion throughout). Two rounds
(more if that is too few searches to use every word) first warm the program up (the caches, malloc's arenas,
the fonts and code of every page and message); then the process's VmRSS, anonymous and file-backed RSS, open
descriptors and threads are read at the start, after every tenth of the rounds and at the end. Each reading waits until no worker is left (the thread count is back to its idle value
twice in a row, 0.2 s apart) so a detached fetch thread on its way out is not counted.

Goal (docs/performance.md, "Soak"): RSS grows by less than 1 MiB from the first reading to the last, and the
counts of descriptors and threads are unchanged. It is a benchmark: it prints the figures and "met"/"missed";
its exit status is 0 whenever the run itself worked, and 1 when it could not drive the program.
"""
import argparse
import ctypes
import ctypes.util
import datetime
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TITLE = "Nubivex - by: tolmar"
# Places in window coordinates (page origin 177,48 plus the control's place on its page; see
# src/app/main_window.cpp): the middle of each control the driver clicks.
PAGE_ORIGIN = (177, 48)
CONTROLS = {
    "home": (43 + 48, 168 + 13),                                          # 按钮EX1, window level
    "city_page": (43 + 48, 320 + 13),                                     # 按钮EX6, window level
    "seven_day": (PAGE_ORIGIN[0] + 29 + 74, PAGE_ORIGIN[1] + 248 + 16),   # 超级按钮EX1
    "fifteen_day": (PAGE_ORIGIN[0] + 29 + 74, PAGE_ORIGIN[1] + 288 + 16),  # 超级按钮EX3
    "search_box": (PAGE_ORIGIN[0] + 39 + 232, PAGE_ORIGIN[1] + 8 + 20),   # 编辑框EX1
    "search": (PAGE_ORIGIN[0] + 511 + 20, PAGE_ORIGIN[1] + 8 + 20),       # 超级按钮EX2
}
# The service knows 北京 and 广州, answers "New York" with an empty list and "Paris" with a 404 page, which the
# program reports in a message box: the failure path is part of the soak.
SEARCH_WORDS = ["北京", "广州", "New York", "Paris"]
FAILING_WORDS = "Paris"
WORDS_EVERY = 5
# The documents of a refresh: live conditions, day page, alarms.
REFRESH_PATHS = ["/sk_2d/*", "/weather1d/*", "/dingzhi/*"]
GOAL_RSS_KIB = 1024


class DriveError(RuntimeError):
    pass


def wait_until(condition, timeout, what, interval=0.005):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise DriveError(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


class XInput:
    """Keys and clicks through the XTest extension on one X connection: a process per key press (xdotool)
    would cost more than the refresh it asks for. Typing stays with xdotool, which maps CJK characters."""

    class WindowAttributes(ctypes.Structure):
        _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                    ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                    ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                    ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int),
                    ("backing_planes", ctypes.c_ulong), ("backing_pixel", ctypes.c_ulong),
                    ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
                    ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                    ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                    ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]

    def __init__(self, display):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.xt = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise DriveError(f"cannot open the display {display}")
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.root = self.x.XDefaultRootWindow(self.dpy)
        # A window may vanish between two calls (a message box closing): Xlib's default handler would end this
        # process, leaving the X server and the program behind. The callback is kept alive with the object.
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self.ignore_errors = handler_type(lambda display, event: 0)
        self.x.XSetErrorHandler.argtypes = [handler_type]
        self.x.XSetErrorHandler(self.ignore_errors)
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                      ctypes.POINTER(ctypes.c_uint)]
        self.x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        self.x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                                                 ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                                 ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xt.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.xt.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                 ctypes.c_ulong]
        self.f5 = self.x.XKeysymToKeycode(self.dpy, 0xFFC2)  # XK_F5

    def key_f5(self):
        self.xt.XTestFakeKeyEvent(self.dpy, self.f5, 1, 0)
        self.xt.XTestFakeKeyEvent(self.dpy, self.f5, 0, 0)
        self.x.XSync(self.dpy, 0)

    def click(self, window, x, y):
        ox, oy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.dpy, window, self.root, x, y, ctypes.byref(ox), ctypes.byref(oy),
                                     ctypes.byref(child))
        self.xt.XTestFakeMotionEvent(self.dpy, -1, ox.value, oy.value, 0)
        self.xt.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.xt.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        self.x.XSync(self.dpy, 0)

    def viewable_top_levels(self):
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.dpy, self.root, ctypes.byref(root), ctypes.byref(parent),
                                 ctypes.byref(children), ctypes.byref(count)):
            return []
        shown = []
        for i in range(count.value):
            attrs = XInput.WindowAttributes()
            if self.x.XGetWindowAttributes(self.dpy, children[i], ctypes.byref(attrs)) and attrs.map_state == 2:
                shown.append(children[i])
        if children:
            self.x.XFree(children)
        return shown


class Desktop:
    """Xvfb, a session bus, the fake service and one copy of the program; close() ends them all."""

    def __init__(self, build, shots):
        self.build = build
        self.shots = shots
        self.tmp = tempfile.mkdtemp(prefix="nubivex-soak-")
        self.procs = []
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(os.path.join(self.home, ".config"))
        os.makedirs(os.path.join(self.tmp, "run"), mode=0o700)
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.tmp, "run"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        }
        self.cache_file = os.path.join(self.home, ".cache", "nubivex", "current.json")

    def spawn(self, label, argv, **kwargs):
        kwargs.setdefault("stdout", open(os.path.join(self.tmp, f"{label}.log"), "ab"))
        kwargs.setdefault("stderr", subprocess.STDOUT)
        p = subprocess.Popen(argv, stdin=subprocess.DEVNULL, env=self.env, start_new_session=True, **kwargs)
        self.procs.append(p)
        return p

    def start(self):
        read_fd, write_fd = os.pipe()
        self.spawn("xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                            "-noreset"], pass_fds=(write_fd,))
        os.close(write_fd)
        with os.fdopen(read_fd) as r:
            number = r.readline().strip()
        if not number.isdigit():
            raise DriveError(f"Xvfb reported no display number: {number!r}")
        self.env["DISPLAY"] = f":{number}"

        bus = self.spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().decode().strip()

        service = self.spawn("service", [os.path.join(self.build, "bin", "nubivex-fake-service"), "--root",
                                         os.path.join(ROOT, "tests", "fixtures", "service"), "--port", "0",
                                         "--control-port", "0"], stdout=subprocess.PIPE)
        first, second = service.stdout.readline().decode(), service.stdout.readline().decode()
        port = re.search(r"listening on 127\.0\.0\.1:(\d+)", first)
        control = re.search(r"control on 127\.0\.0\.1:(\d+)", second)
        if not port or not control:
            raise DriveError(f"unexpected lines from the fake service: {first!r} {second!r}")
        self.control_url = f"http://127.0.0.1:{control.group(1)}"
        # The control port is on loopback: no proxy, whatever the environment says.
        self.opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))

        app = os.path.join(self.tmp, "app")
        os.makedirs(app)
        exe = os.path.join(app, "nubivex")
        shutil.copy2(os.path.join(self.build, "bin", "nubivex"), exe)
        host = f"127.0.0.1:{port.group(1)}"
        with open(os.path.join(app, "NubivexConfig.ini"), "w", encoding="utf-8") as f:
            f.write(f"[service]\nDataHost={host}\nWebHost={host}\nSearchHost={host}\n")
        self.program = self.spawn("nubivex", [exe], cwd=app)
        self.window = int(wait_until(self.find_window, 30, "the program's window").split()[0])
        # No window manager: the keyboard goes to the window because the driver says so.
        self.xdotool("windowfocus", "--sync", str(self.window))
        self.input = XInput(self.env["DISPLAY"])

    def find_window(self):
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(TITLE)}$"], env=self.env,
                           capture_output=True, text=True, timeout=10)
        return r.stdout.strip()

    def other_windows(self):
        """Viewable top-level windows besides the main one (a message box, say)."""
        return [w for w in self.input.viewable_top_levels() if w not in self.idle_windows]

    def control(self, command, **params):
        url = f"{self.control_url}/{command}"
        if params:
            url += "?" + urllib.parse.urlencode(params)
        with self.opener.open(urllib.request.Request(url, method="POST"), timeout=10) as answer:
            return answer.read().decode()

    def requests(self):
        with self.opener.open(urllib.request.Request(self.control_url + "/requests", method="POST"), timeout=10) as a:
            return int(a.read().decode().strip())

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, capture_output=True, timeout=10)

    def click(self, control):
        x, y = CONTROLS[control]
        self.input.click(self.window, x, y)

    def screenshot(self, name):
        if not self.shots:
            return
        os.makedirs(self.shots, exist_ok=True)
        subprocess.run(["import", "-display", self.env["DISPLAY"], "-window", "root",
                        os.path.join(self.shots, name)], capture_output=True, timeout=30)

    def close(self):
        for p in reversed(self.procs):
            if p.poll() is None:
                try:
                    os.killpg(p.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for p in reversed(self.procs):
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)


def cache_inode(path):
    try:
        return os.stat(path).st_ino
    except FileNotFoundError:
        return None


class Driver:
    """The three actions, each retried when the program ignored the key or click (it was still busy)."""

    def __init__(self, desk):
        self.desk = desk
        self.retries = 0
        self.failure_boxes = 0
        self.unexpected_boxes = 0
        self.retype = False
        self.words = ""
        self.refresh_mode = "normal"
        self.searches = 0
        self.forecasts = 0

    def service_answers(self, mode):
        """Sets how the fake service answers the three documents of a refresh ("normal", "status:503")."""
        if self.refresh_mode != mode:
            for path in REFRESH_PATHS:
                self.desk.control("mode", path=path, mode=mode)
            self.refresh_mode = mode

    def failed_refresh(self):
        """F5 while the service answers 503: the refresh ends without a new cache file, so its end is told by
        its three requests having been answered (and a moment for the program to show the failure)."""
        desk = self.desk
        self.close_boxes()
        self.service_answers("status:503")
        for _ in range(40):
            before = desk.requests()
            desk.input.key_f5()
            try:
                wait_until(lambda: desk.requests() >= before + 3, 0.5, "the failed refresh's requests",
                           interval=0.01)
                time.sleep(0.03)
                return
            except DriveError:
                self.retries += 1
        raise DriveError("F5 did not start a refresh in 40 tries")

    def refresh(self):
        desk = self.desk
        self.close_boxes()
        self.service_answers("normal")
        before = cache_inode(desk.cache_file)
        for _ in range(20):
            desk.input.key_f5()
            try:
                wait_until(lambda: cache_inode(desk.cache_file) != before, 2.0, "the refresh to end")
                return
            except DriveError:
                self.retries += 1
        raise DriveError("F5 did not refresh in 20 tries")

    def _fetch(self, button, then):
        """Clicks `button` until the service sees a request, then `then` brings the program back."""
        desk = self.desk
        for _ in range(20):
            before = desk.requests()
            desk.click(button)
            try:
                wait_until(lambda: desk.requests() > before, 2.0, f"a request after a click on {button}")
            except DriveError:
                self.retries += 1
                continue
            then()
            return
        raise DriveError(f"a click on {button} brought no request in 20 tries")

    def forecast(self):
        self.desk.click("home")
        button = "seven_day" if self.forecasts % 2 == 0 else "fifteen_day"
        self.forecasts += 1
        # The list is shown a moment after the answer arrived; the home button brings the main page back
        # whatever page is up, so a click that comes early only costs a retry of the next fetch.
        self._fetch(button, lambda: (time.sleep(0.03), self.desk.click("home")))

    def search(self):
        desk = self.desk
        self.close_boxes()
        desk.click("city_page")
        if self.searches % WORDS_EVERY == 0 or self.retype:
            self.words = SEARCH_WORDS[(self.searches // WORDS_EVERY) % len(SEARCH_WORDS)]
            time.sleep(0.1)
            desk.click("search_box")
            time.sleep(0.05)
            desk.xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
            # CJK characters are typed through keycodes remapped on the fly: slowly, so the program reads each
            # key with the mapping it was sent with.
            desk.xdotool("type", "--delay", "80", self.words)
            time.sleep(0.3)
            self.retype = False
        self.searches += 1
        self._fetch("search", lambda: None)
        if self.words == FAILING_WORDS:
            wait_until(desk.other_windows, 5, f"the message that the search for {self.words} failed")
            self.close_boxes(expected=True)
        else:
            time.sleep(0.03)
            self.close_boxes()

    def close_boxes(self, expected=False):
        """Closes the message boxes that are up (Enter on each). One that was not expected means the typed
        words arrived garbled: it is counted and the words are typed again at the next search."""
        desk = self.desk
        boxes = desk.other_windows()
        if not boxes:
            return
        if expected:
            self.failure_boxes += 1
        else:
            self.unexpected_boxes += 1
            self.retype = True
        for box in boxes:
            desk.xdotool("windowfocus", "--sync", str(box))
            desk.xdotool("key", "Return")
        wait_until(lambda: not desk.other_windows(), 5, "the message box to close")
        desk.xdotool("windowfocus", "--sync", str(desk.window))


def read_proc(pid):
    status = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, value = line.partition(":")
            status[key] = value.split()[0] if value.split() else ""
    return {
        "rss": int(status["VmRSS"]),
        "anon": int(status["RssAnon"]),
        "file": int(status["RssFile"]),
        "threads": int(status["Threads"]),
        "fds": len(os.listdir(f"/proc/{pid}/fd")),
    }


def settled_reading(pid, idle_threads=None):
    """A reading once no worker runs: the same thread count twice, 0.2 s apart (and the idle one if known)."""
    last = None
    for _ in range(50):
        now = read_proc(pid)
        if last and now["threads"] == last["threads"] and (idle_threads is None or now["threads"] <= idle_threads):
            return now
        last = now
        time.sleep(0.2)
    return last


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build-dir", default="build")
    parser.add_argument("--quick", action="store_true", help="a tenth of the work")
    parser.add_argument("--refreshes", type=int, default=2000)
    parser.add_argument("--forecasts", type=int, default=500)
    parser.add_argument("--searches", type=int, default=500)
    parser.add_argument("--failed-refreshes", type=int, default=200,
                        help="refreshes the service answers with 503 on all three documents")
    parser.add_argument("--rounds", type=int, default=50)
    parser.add_argument("--write-doc", action="store_true")
    parser.add_argument("--shots", help="keep screenshots (start, end) in this folder")
    args = parser.parse_args()
    if args.quick:
        args.refreshes, args.failed_refreshes = args.refreshes // 10, args.failed_refreshes // 10
        args.forecasts, args.searches, args.rounds = args.forecasts // 10, args.searches // 10, 10
    build = args.build_dir if os.path.isabs(args.build_dir) else os.path.join(ROOT, args.build_dir)

    desk = Desktop(build, args.shots)
    try:
        return run(desk, args)
    except (DriveError, OSError, subprocess.SubprocessError) as e:
        print(f"soak: {e}", file=sys.stderr)
        desk.screenshot("failed.png")
        return 1
    finally:
        desk.close()


def share(total, rounds, r):
    """How many of `total` actions fall in round r (0-based), spread evenly."""
    return total * (r + 1) // rounds - total * r // rounds


def run(desk, args):
    load = open("/proc/loadavg").read().split()[0]
    started = time.monotonic()
    desk.start()
    wait_until(lambda: cache_inode(desk.cache_file), 30, "the first refresh to end")
    # What is up when nothing else is: the main window (and whatever the X server itself shows).
    desk.idle_windows = set(desk.input.viewable_top_levels())
    driver = Driver(desk)
    pid = desk.program.pid

    # What each round does, by the driver's method: the work spread evenly over the rounds.
    totals = {"refresh": args.refreshes, "failed_refresh": args.failed_refreshes, "forecast": args.forecasts,
              "search": args.searches}

    def round_of_work(r):
        counts = {kind: share(total, args.rounds, r) for kind, total in totals.items()}
        # The kinds mixed evenly within the round, each spread over it in order.
        plan = sorted(((k + 0.5) / n, kind) for kind, n in counts.items() for k in range(n))
        for _, kind in plan:
            getattr(driver, kind)()
        return counts

    # At least two rounds, and as many as it takes for every search word (and the failure message) to have
    # been seen before the first reading.
    warm_rounds = 0
    while warm_rounds < 2 or (args.searches and driver.searches < len(SEARCH_WORDS) * WORDS_EVERY):
        round_of_work(0)
        warm_rounds += 1
    print(f"== warmed up: {warm_rounds} rounds")
    desk.click("home")
    desk.screenshot("start.png")
    first = settled_reading(pid)
    idle_threads = first["threads"]
    done = {kind: 0 for kind in totals}
    readings = [(dict(done), first)]
    print(f"== {args.refreshes} refreshes, {args.failed_refreshes} failed refreshes, {args.forecasts} forecast "
          f"fetches, {args.searches} searches in {args.rounds} rounds")
    header = (f"{'refreshes':>9} {'failed':>6} {'forecasts':>9} {'searches':>8} {'VmRSS KiB':>10} {'anon KiB':>9} "
              f"{'file KiB':>9} {'fds':>4} {'threads':>7}")
    print(header)

    def row_text(row):
        n, m = row
        return (f"{n['refresh']:>9} {n['failed_refresh']:>6} {n['forecast']:>9} {n['search']:>8} {m['rss']:>10} "
                f"{m['anon']:>9} {m['file']:>9} {m['fds']:>4} {m['threads']:>7}")

    def show(row):
        print(row_text(row), flush=True)

    show(readings[0])
    every = max(1, args.rounds // 10)
    work_started = time.monotonic()
    requests_before = desk.requests()
    for r in range(args.rounds):
        for kind, n in round_of_work(r).items():
            done[kind] += n
        if (r + 1) % every == 0 or r + 1 == args.rounds:
            desk.click("home")
            readings.append((dict(done), settled_reading(pid, idle_threads)))
            show(readings[-1])
    driver.service_answers("normal")
    work_seconds = time.monotonic() - work_started
    served = desk.requests() - requests_before
    desk.screenshot("end.png")
    if desk.program.poll() is not None:
        raise DriveError(f"the program ended with code {desk.program.returncode}")

    last = readings[-1][1]
    growth = last["rss"] - first["rss"]
    peak = max(m["rss"] for _, m in readings) - first["rss"]
    met = growth < GOAL_RSS_KIB and last["fds"] == first["fds"] and last["threads"] == first["threads"]
    # A leak keeps growing; pages touched for the first time (fonts, code) stop. The second half tells them apart.
    middle = readings[len(readings) // 2][1]
    verdict = (f"RSS growth {growth} KiB (largest {peak} KiB; {last['rss'] - middle['rss']} KiB of it in the second "
               f"half), anonymous {last['anon'] - first['anon']} KiB, file-backed {last['file'] - first['file']} KiB, "
               f"descriptors {first['fds']} -> {last['fds']}, threads {first['threads']} -> {last['threads']}: "
               f"goal {'met' if met else 'missed'}")
    timing = [
        f"{work_seconds:.0f} s of work after the warm-up, {time.monotonic() - started:.0f} s in all",
        f"{driver.retries} actions repeated because the program was still busy with the last one",
        f"{driver.failure_boxes} failure messages closed after searches for {FAILING_WORDS} (404 by design; the "
        f"warm-up's included), "
        f"{driver.unexpected_boxes} after searches whose typed words arrived garbled (CJK typing under load)",
        f"the fake service answered {served} requests (three per refresh and one per fetch or search make "
        f"{3 * (args.refreshes + args.failed_refreshes) + args.forecasts + args.searches})",
    ]
    print(verdict)
    print("\n".join(timing))
    if args.write_doc:
        write_doc(args, load, [row_text(r) for r in readings], header, verdict, timing)
        print("== written to docs/performance.md")
    return 0


def write_doc(args, load_before, rows, header, verdict, timing):
    """Replaces the "Soak" section of docs/performance.md up to its end marker; notes after the marker stay."""
    load_after = open("/proc/loadavg").read().split()[0]
    commit = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True,
                            text=True).stdout.strip() or "?"
    dirty = subprocess.run(["git", "-C", ROOT, "diff", "--quiet", "HEAD", "--", "src"]).returncode != 0
    build = args.build_dir if os.path.isabs(args.build_dir) else os.path.join(ROOT, args.build_dir)
    build_type = "?"
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            build_type = next((line.split("=", 1)[1].strip() for line in f
                               if line.startswith("CMAKE_BUILD_TYPE:")), "?")
    except OSError:
        pass
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    options = " --quick" if args.quick else ""
    section = f"""## Soak

Measured by `bench/soak.sh{options}` on {when}: {os.cpu_count()} cores, Debian 12, Qt 6.4, Xvfb, a private D-Bus
session, no accessibility bridge; load average {load_before} at the start and {load_after} at the end (the machine
is shared with other builds); nubivex built `{build_type}` (commit {commit}{", with changes to src/ not committed" if dirty else ""}),
against the fake weather service on 127.0.0.1 with the recorded answers.

The real binary is driven with the keyboard and the mouse (XTest events; xdotool types the search words):
{args.refreshes} refreshes (F5), {args.failed_refreshes} refreshes that the service answers with 503, {args.forecasts} forecast
fetches (the 7-day and the 8-to-15-day buttons in turn, then back home) and {args.searches} searches (北京, 广州,
"New York": no place, and "Paris": a 404 and a failure message, in turn, {WORDS_EVERY} each) in {args.rounds}
rounds, mixed within each round, after at least two warm-up rounds. Each reading waits until no worker thread
is left.
The goal: RSS grows by less than 1 MiB, descriptors and threads unchanged.

```
{header}
""" + "\n".join(rows) + f"""
```

- {verdict}
""" + "".join(f"- {line}\n" for line in timing) + """
<!-- end of bench/soak.sh output -->
"""
    path = os.path.join(ROOT, "docs", "performance.md")
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except FileNotFoundError:
        text = "# Performance\n"
    marked = re.compile(r"^## Soak\n.*?^<!-- end of bench/soak\.sh output -->\n", re.S | re.M)
    whole = re.compile(r"^## Soak\n.*?(?=^## |\Z)", re.S | re.M)
    if marked.search(text):
        text = marked.sub(lambda m: section, text, count=1)
    elif whole.search(text):
        text = whole.sub(lambda m: section + "\n", text, count=1)
    else:
        text = text.rstrip() + "\n\n" + section
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.rstrip() + "\n")


if __name__ == "__main__":
    sys.exit(main())
