"""End-to-end harness: the real nubivex binary in a private X server, read over AT-SPI like a screen reader.

A `Session` owns everything one test starts: a temporary folder (HOME, XDG_CONFIG_HOME and
XDG_RUNTIME_DIR point into it), an Xvfb server on a free display, a private D-Bus session bus, the
AT-SPI bus, the fake weather service and copies of the program. `Session.close()` ends every process it
started (by process group, never by name) and removes the folder, also when the test failed.

Where to find things comes from the environment that CTest sets (see CMakeLists.txt beside this file):
  NUBIVEX_BIN            the program to copy into the test folder
  NUBIVEX_FAKE_SERVICE   the fake weather service program
  NUBIVEX_FIXTURES       the folder of recorded responses it serves
  NUBIVEX_E2E_ARTIFACTS  where the last screenshot and the logs of each test are kept
  NUBIVEX_E2E_SLOWDOWN   factor for every deadline (the sanitizer build is several times slower)

Controls are found the way a screen reader finds them. Qt 6.4 publishes neither objectName nor an
accessible id over AT-SPI; what it does publish is the role, the accessible name (a label's name is its
text), the accessible description, the states and the extents. The program puts each control's form name
(`标签EX_城市名称`) in its accessible description, so a control is the showing object whose description is
its form name. Where no description matches, the control is the showing object of a label role whose
extents contain the centre of its place in the form (`FORM`), so the tests keep working if the
descriptions go.
"""
import configparser
import ctypes
import fcntl
import json
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEM_PYTHON = "/usr/bin/python3"
WINDOW_TITLE = "Nubivex - by: tolmar"
SLOWDOWN = float(os.environ.get("NUBIVEX_E2E_SLOWDOWN", "1") or "1")

# Places of the controls the tests read, in window coordinates (controls on a page: the page control's
# origin 177,48 plus their place on the page). name -> (x, y, w, h, page or None for window-level).
PAGE_ORIGIN = (177, 48)
_WINDOW_LEVEL = {
    "按钮EX2": (732, 16, 24, 24),
    "标签EX1": (51, 118, 80, 26),
    "标签EX_提示标签": (31, 376, 120, 26),
    "标签EX_tips": (224, 16, 504, 26),
}
_PAGE = {
    0: {"标签EX2": (215, 216, 160, 26)},
    1: {
        "标签EX_城市名称": (67, 134, 72, 26),
        "标签EX_城市代码": (60, 161, 87, 26),
        "标签EX_今日日落": (29, 192, 149, 26),
        "标签EX_明日日出": (29, 216, 149, 26),
        "标签EX_更新时间": (16, 328, 176, 24),
        "标签EX_天气状态": (216, 41, 87, 26),
        "标签EX_天气状态_eng": (304, 41, 247, 26),
        "标签EX_天气温度": (216, 80, 87, 26),
        "标签EX_天气温度_f": (304, 80, 247, 26),
        "标签EX_天气湿度": (228, 144, 87, 26),
        "标签EX_能见度": (340, 144, 95, 26),
        "标签EX_天气气压": (452, 144, 95, 26),
        "标签EX_天气风向": (228, 216, 95, 26),
        "标签EX_风速": (340, 216, 95, 26),
        "标签EX_风级": (452, 216, 95, 26),
        "标签EX_气象预警": (224, 288, 329, 72),
    },
}
FORM = {name: rect + (None,) for name, rect in _WINDOW_LEVEL.items()}
for _page, _controls in _PAGE.items():
    for _name, (_x, _y, _w, _h) in _controls.items():
        FORM[_name] = (PAGE_ORIGIN[0] + _x, PAGE_ORIGIN[1] + _y, _w, _h, _page)

LABEL_ROLES = ("label", "static", "text")
SANITIZER_REPORT = re.compile(r"ERROR: (Address|Leak|Undefined)Sanitizer|runtime error: ")


class HarnessError(RuntimeError):
    pass


def scaled(seconds):
    return seconds * SLOWDOWN


def wait_until(condition, timeout, what, interval=0.1):
    """Polls `condition` until it returns a true value, which is returned; raises after `timeout` seconds.

    The poll interval only paces the checks; the wait ends as soon as the condition holds.
    """
    deadline = time.monotonic() + scaled(timeout)
    last = None
    while True:
        last = condition()
        if last:
            return last
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {scaled(timeout):.1f} s waiting for {what}")
        time.sleep(interval)


def free_port():
    """A port on 127.0.0.1 that nobody listens on (bound and released at once)."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def mapped_files(pid):
    """The files a running process maps (libraries, modules, fonts), from /proc/PID/maps."""
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as f:
        return {fields[5].strip() for fields in (line.split(maxsplit=5) for line in f) if len(fields) == 6}


def read_ini(path):
    parser = configparser.ConfigParser(interpolation=None, strict=False)
    parser.optionxform = str  # keys are case-sensitive in the program
    with open(path, encoding="utf-8") as f:
        parser.read_file(f)
    return {section: dict(parser.items(section, raw=True)) for section in parser.sections()}


class Program:
    """One started copy of the program."""

    def __init__(self, popen, log_path, folder):
        self.popen = popen
        self.log_path = log_path
        self.folder = folder

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def wait_exit(self, timeout):
        try:
            return self.popen.wait(timeout=scaled(timeout))
        except subprocess.TimeoutExpired:
            return None

    def log(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except OSError:
            return ""


class Session:
    def __init__(self, name):
        self.name = name
        self.tmp = tempfile.mkdtemp(prefix=f"nubivex-e2e-{name}-")
        self._procs = []  # (label, Popen), in start order
        self.display = None
        self.bus_address = None
        self.home = os.path.join(self.tmp, "home")
        self.config_home = os.path.join(self.home, ".config")
        self.runtime_dir = os.path.join(self.tmp, "run")
        for d in (self.home, self.config_home, self.runtime_dir):
            os.makedirs(d, mode=0o700, exist_ok=True)
        self.service_port = None
        self.service_control_port = None
        self._started = 0
        self.programs = []
        self._own_mounts = False
        self._mounts = []

    # ---- environment ----------------------------------------------------------------------------

    def env(self, **extra):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
            "TMPDIR": self.tmp,
        }
        if self.display:
            env["DISPLAY"] = self.display
        if self.bus_address:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                env[key] = os.environ[key]
        env.update({k: v for k, v in extra.items() if v is not None})
        return env

    def _spawn(self, label, argv, stdout=None, stderr=None, env=None, cwd=None, pass_fds=()):
        log = None
        if stdout is None or stderr is None:
            log = open(os.path.join(self.tmp, f"{label}.log"), "ab")
        popen = subprocess.Popen(
            argv,
            stdin=subprocess.DEVNULL,
            stdout=stdout if stdout is not None else log,
            stderr=stderr if stderr is not None else log,
            env=env if env is not None else self.env(),
            cwd=cwd,
            pass_fds=pass_fds,
            start_new_session=True,  # its own process group, so teardown ends its children too
        )
        if log:
            log.close()
        self._procs.append((label, popen))
        return popen

    @staticmethod
    def _read_line(stream, timeout, what, count=1):
        """One line from a pipe within `timeout` seconds (no fixed sleep: select wakes on data); with `count`
        above 1, that many lines, as a list (they may come in one read, so they are read together)."""
        deadline = time.monotonic() + scaled(timeout)
        data = b""
        fd = stream.fileno()
        while data.count(b"\n") < count:
            left = deadline - time.monotonic()
            if left <= 0:
                raise HarnessError(f"timed out waiting for {what}")
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                chunk = os.read(fd, 4096)
                if not chunk:
                    raise HarnessError(f"{what}: the process closed its output ({data!r})")
                data += chunk
        lines = [line.decode("utf-8", "replace").strip() for line in data.split(b"\n")[:count]]
        return lines[0] if count == 1 else lines

    # ---- X, D-Bus, AT-SPI -----------------------------------------------------------------------

    def start_desktop(self, screen="1280x1024x24"):
        """Xvfb on a free display (WIDTHxHEIGHTxDEPTH), a private session bus and the AT-SPI bus."""
        read_fd, write_fd = os.pipe()
        try:
            self._spawn("xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen,
                                 "-nolisten", "tcp", "-noreset"], pass_fds=(write_fd,))
        finally:
            os.close(write_fd)
        with os.fdopen(read_fd, "rb") as r:
            number = self._read_line(r, 20, "Xvfb to report its display")
        if not number.isdigit():
            raise HarnessError(f"Xvfb reported no display number: {number!r}")
        self.display = f":{number}"

        bus = self._spawn("dbus", ["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                          stdout=subprocess.PIPE)
        self.bus_address = self._read_line(bus.stdout, 20, "the session bus address")

        self._spawn("atspi", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        wait_until(self._atspi_ready, 20, "the AT-SPI bus", interval=0.1)

    def _atspi_ready(self):
        r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                            "org.a11y.Bus.GetAddress"], env=self.env(), capture_output=True, timeout=10)
        return r.returncode == 0 and b"unix:" in r.stdout

    # ---- the fake weather service ---------------------------------------------------------------

    def start_service(self, root=None, misbehave=(), control=False):
        """Starts the fake weather service on a free port and returns the port. `misbehave`: rules of its
        --misbehave option, e.g. "/sk_2d/101010100.html=delay:3000". With `control`, it also listens on a
        control port, and `service_control` changes it while the program runs (down, up, a path's mode)."""
        program = os.environ.get("NUBIVEX_FAKE_SERVICE", "")
        root = root or os.path.join(os.environ.get("NUBIVEX_FIXTURES", ""), "service")
        if not os.access(program, os.X_OK):
            raise unittest.SkipTest(f"the fake weather service is not built ({program or 'NUBIVEX_FAKE_SERVICE unset'})")
        argv = [program, "--root", root, "--port", "0"]
        if control:
            argv += ["--control-port", "0"]
        for rule in misbehave:
            argv += ["--misbehave", rule]
        service = self._spawn("service", argv, stdout=subprocess.PIPE)
        lines = self._read_line(service.stdout, 20, "the fake service's ports", count=2 if control else 1)
        line = lines[0] if control else lines
        m = re.search(r"listening on 127\.0\.0\.1:(\d+)", line)
        if not m:
            raise HarnessError(f"unexpected first line from the fake service: {line!r}")
        self.service_port = int(m.group(1))
        if control:
            line = lines[1]
            m = re.search(r"control on 127\.0\.0\.1:(\d+)", line)
            if not m:
                raise HarnessError(f"unexpected second line from the fake service: {line!r}")
            self.service_control_port = int(m.group(1))
        return self.service_port

    def service_control(self, command, **params):
        """Changes the running fake service: "down" (connections refused), "up" (back on the same port),
        "clear", or "mode" with path= and mode= ("stall", "status:503", "normal", ...). Returns its answer."""
        import urllib.parse
        import urllib.request
        if not getattr(self, "service_control_port", None):
            raise HarnessError("the fake service was started without control=True")
        url = f"http://127.0.0.1:{self.service_control_port}/{command}"
        if params:
            url += "?" + urllib.parse.urlencode(params)
        # No proxy: the control port is on this machine's loopback only.
        opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
        with opener.open(urllib.request.Request(url, method="POST"), timeout=scaled(20)) as answer:
            return answer.read().decode("utf-8").strip()

    # ---- the program ----------------------------------------------------------------------------

    def install_program(self, port, folder="app", extra_ini=""):
        """Copies the program into a folder of its own with a settings file holding only [service], and its sound
        module to the same place relative to the copy as in the build tree."""
        binary = os.environ.get("NUBIVEX_BIN", "")
        if not os.access(binary, os.X_OK):
            raise HarnessError(f"the program is not built: {binary or 'NUBIVEX_BIN unset'}")
        target = os.path.join(self.tmp, folder)
        os.makedirs(target, exist_ok=True)
        exe = os.path.join(target, "nubivex")
        shutil.copy2(binary, exe)
        module = os.environ.get("NUBIVEX_SOUND_MODULE", "")
        if module:
            if not os.path.isfile(module):
                raise HarnessError(f"the sound module is not built: {module}")
            copy = os.path.normpath(os.path.join(target, os.path.relpath(module, os.path.dirname(binary))))
            if not copy.startswith(self.tmp + os.sep):
                raise HarnessError(f"the sound module's place relative to the program leaves the test folder: {copy}")
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            shutil.copy2(module, copy)
        host = f"127.0.0.1:{port}"
        with open(os.path.join(target, "NubivexConfig.ini"), "w", encoding="utf-8") as f:
            f.write(f"[service]\nDataHost={host}\nWebHost={host}\nSearchHost={host}\n{extra_ini}")
        return exe

    def make_read_only(self, path):
        """Makes a folder read-only for everyone, root included (a read-only bind mount in a mount namespace
        of this test's own), as an installed program's folder is. Skips the test where that is not allowed."""
        if not self._own_mounts:
            clone_newns = 0x00020000
            libc = ctypes.CDLL(None, use_errno=True)
            if libc.unshare(clone_newns) != 0:
                raise unittest.SkipTest(f"no mount namespace of our own: {os.strerror(ctypes.get_errno())}")
            self._own_mounts = True
            # Mounts made here must not reach the rest of the machine.
            subprocess.run(["mount", "--make-rprivate", "/"], check=True, capture_output=True, timeout=10)
        subprocess.run(["mount", "--bind", path, path], check=True, capture_output=True, timeout=10)
        self._mounts.append(path)
        subprocess.run(["mount", "-o", "remount,bind,ro", path, path], check=True, capture_output=True, timeout=10)

    def settings_path(self, folder="app"):
        return os.path.join(self.tmp, folder, "NubivexConfig.ini")

    def start_program(self, exe, **extra_env):
        """Starts a copy; `extra_env` adds to its environment (an installed tree's XDG_DATA_DIRS, say)."""
        self._started += 1
        label = f"nubivex{self._started}"
        # Sanitizer options pass through unchanged: a copy that ends by itself (a second copy, a quit from the
        # close button) is checked for leaks too, with the suppressions of scripts/lsan.supp.
        env = self.env(QT_QPA_PLATFORM="xcb", QT_ACCESSIBILITY="1", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       **extra_env)
        popen = self._spawn(label, [exe], env=env, cwd=os.path.dirname(exe))
        program = Program(popen, os.path.join(self.tmp, f"{label}.log"), os.path.dirname(exe))
        self.programs.append(program)
        return program

    def stop_programs(self, timeout=10):
        """Ends every copy still running the way a desktop logout does (SIGTERM, the program's own exit route)
        and returns the problems seen in all copies: a non-zero exit code or a sanitizer report in a log."""
        for program in self.programs:
            if program.running():
                program.popen.send_signal(signal.SIGTERM)
        problems = []
        for program in self.programs:
            code = program.wait_exit(timeout)
            log = program.log()
            if code is None:
                problems.append(f"pid {program.pid} did not end within {scaled(timeout):.0f} s of SIGTERM")
            elif code != 0:
                problems.append(f"pid {program.pid} ended with code {code}:\n{log[-3000:]}")
            elif SANITIZER_REPORT.search(log):
                problems.append(f"pid {program.pid} reported:\n{log[-3000:]}")
        return problems

    # ---- reading the screen ---------------------------------------------------------------------

    def windows(self, title=WINDOW_TITLE, visible=True, pid=None):
        """X window ids whose title is exactly `title` (viewable ones only when `visible`)."""
        argv = ["xdotool", "search", "--all"]
        if visible:
            argv.append("--onlyvisible")
        if pid is not None:
            argv += ["--pid", str(pid)]
        argv += ["--name", "^" + re.escape(title) + "$"]
        r = subprocess.run(argv, env=self.env(), capture_output=True, text=True, timeout=10)
        return [int(w) for w in r.stdout.split()]

    def wait_window(self, timeout=15, **kwargs):
        return wait_until(lambda: self.windows(**kwargs), timeout, f"a visible window titled {WINDOW_TITLE!r}")[0]

    def click(self, window, x, y):
        """A left click at x,y of the window (window coordinates), as a person with a mouse makes it."""
        # No --sync: it waits for the pointer to move and so hangs when it is already there. The X server
        # handles the motion and the click of one client in order anyway.
        subprocess.run(["xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1"],
                       env=self.env(), check=True, capture_output=True, timeout=10)

    def click_control(self, window, form_name):
        """Clicks the middle of a control at its place in the form (see FORM)."""
        x, y, w, h, _page = FORM[form_name]
        self.click(window, x + w // 2, y + h // 2)

    def control(self, program, form_name, nodes=None):
        """The showing accessible object whose description is `form_name` (any role), or None."""
        nodes = self.tree(program) if nodes is None else nodes
        for n in nodes:
            if n["description"] == form_name and "showing" in n["states"] and n["extents"]:
                return n
        return None

    def subtree(self, program, form_name, nodes=None):
        """The showing object described as `form_name` followed by all its descendants, or []."""
        nodes = self.tree(program) if nodes is None else nodes
        for i, n in enumerate(nodes):
            if n["description"] == form_name and "showing" in n["states"]:
                end = i + 1
                while end < len(nodes) and nodes[end]["depth"] > n["depth"]:
                    end += 1
                return nodes[i:end]
        return []

    def table_rows(self, program, form_name, nodes=None):
        """The rows of a list control as a screen reader reaches them: the names of its cells, row by row
        (cells grouped by their top edge, each row ordered left to right)."""
        rows = {}
        for n in self.subtree(program, form_name, nodes):
            if n["role"] == "table cell" and n["extents"] and n["extents"][3] > 0:
                rows.setdefault(n["extents"][1], []).append(n)
        return [[c["name"] for c in sorted(row, key=lambda c: c["extents"][0])] for _y, row in sorted(rows.items())]

    def double_click_node(self, node):
        x, y, w, h = node["extents"]
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "--repeat", "2",
                        "--delay", "80", "1"], env=self.env(), check=True, capture_output=True, timeout=10)

    def type_text(self, text):
        """Types text with the keyboard (CJK included: xdotool maps each character to a spare keycode)."""
        subprocess.run(["xdotool", "type", "--delay", "40", text], env=self.env(), check=True,
                       capture_output=True, timeout=30)

    def clear_focused_text(self):
        """Selects all of the focused edit box's text and deletes it, from the keyboard."""
        subprocess.run(["xdotool", "key", "--clearmodifiers", "ctrl+a", "BackSpace"], env=self.env(), check=True,
                       capture_output=True, timeout=10)

    def click_node(self, node):
        """Clicks the middle of an accessible object, at its place on the screen."""
        x, y, w, h = node["extents"]
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1"],
                       env=self.env(), check=True, capture_output=True, timeout=10)

    def top_levels(self, program, nodes=None):
        """{name: [nodes of that top-level window, itself first]} for every showing top-level window."""
        nodes = self.tree(program) if nodes is None else nodes
        out = {}
        current = None
        for n in nodes:
            if n["depth"] == 1:
                current = out.setdefault(n["name"], []) if "showing" in n["states"] else None
                if current is not None:
                    current.clear()
            if current is not None and n["depth"] >= 1:
                current.append(n)
        return out

    def start_tray_host(self):
        """A notification area (trayer, an XEmbed system tray) at the top right of the screen."""
        self.start_other_client(["trayer", "--edge", "top", "--align", "right", "--widthtype", "request",
                                 "--height", "32", "--SetDockType", "false", "--transparent", "false"])
        wait_until(lambda: self.windows(title="panel"), 10, "the tray host's panel")

    def tray_icons(self):
        """The program's icon windows docked in the tray host (named "Nubivex", class "Nubivex", not top-level)."""
        r = subprocess.run(["xwininfo", "-root", "-tree"], env=self.env(), capture_output=True, text=True,
                           timeout=10)
        top_level = set(self.stacking())
        return [w for w in (int(m.group(1), 16) for m in
                            re.finditer(r'^\s+(0x[0-9a-f]+) "Nubivex": \("nubivex" "Nubivex"\)', r.stdout, re.M))
                if w not in top_level]

    def click_window(self, window, button=1, repeat=1):
        """Clicks the middle of an X window (a tray icon) with the given button, `repeat` times."""
        r = subprocess.run(["xwininfo", "-id", str(window)], env=self.env(), capture_output=True, text=True,
                           timeout=10)
        w = int(re.search(r"Width:\s*(\d+)", r.stdout).group(1))
        h = int(re.search(r"Height:\s*(\d+)", r.stdout).group(1))
        subprocess.run(["xdotool", "mousemove", "--window", str(window), str(w // 2), str(h // 2),
                        "click", "--repeat", str(repeat), "--delay", "80", str(button)],
                       env=self.env(), check=True, capture_output=True, timeout=10)

    def window_rgb(self, window):
        """The pixels of an X window (a tray icon) as the screen shows them now: 8-bit R, G, B bytes, row by row."""
        r = subprocess.run(["import", "-display", self.display, "-window", str(window), "-depth", "8", "rgb:-"],
                           env=self.env(), capture_output=True, timeout=30)
        if r.returncode != 0:
            raise HarnessError(f"could not capture window {window:#x}: {r.stderr.decode(errors='replace')}")
        return r.stdout

    def map_state(self, window):
        r = subprocess.run(["xwininfo", "-id", str(window)], env=self.env(), capture_output=True, text=True,
                           timeout=10)
        m = re.search(r"Map State:\s*(\w+)", r.stdout)
        return m.group(1) if m else None

    def stacking(self):
        """Top-level window ids from the bottom-most to the top-most."""
        r = subprocess.run(["xwininfo", "-root", "-children"], env=self.env(), capture_output=True, text=True,
                           timeout=10)
        # xwininfo lists the root's children top-most first.
        ids = [int(m.group(1), 16) for m in re.finditer(r"^\s+(0x[0-9a-f]+)", r.stdout, re.M)]
        return ids[::-1]

    def start_other_client(self, argv):
        """Another X program on the same display (to take the focus away, to cover a window)."""
        return self._spawn(os.path.basename(argv[0]), argv)

    def focused_window(self):
        r = subprocess.run(["xdotool", "getwindowfocus"], env=self.env(), capture_output=True, text=True,
                           timeout=10)
        return int(r.stdout.strip()) if r.returncode == 0 and r.stdout.strip().isdigit() else None

    def tree(self, program):
        """The program's accessibility tree: a list of nodes (see atspi_dump.py), empty when not reachable."""
        try:
            r = subprocess.run([SYSTEM_PYTHON, os.path.join(HERE, "atspi_dump.py"), str(program.pid)],
                               env=self.env(), capture_output=True, text=True, timeout=scaled(30))
        except subprocess.TimeoutExpired:
            return []  # a program that does not answer shows nothing; the caller's deadline decides
        if r.returncode != 0:
            return []
        try:
            data = json.loads(r.stdout)
        except ValueError:
            return []
        return data["nodes"] if data.get("found") else []

    @staticmethod
    def _window_node(nodes):
        for n in nodes:
            if n["depth"] == 1 and n["name"] == WINDOW_TITLE and n["extents"]:
                return n
        return None

    def labels(self, program, nodes=None):
        """Every showing label of the program's main window: [{'name', 'rect' (window coordinates)}]."""
        nodes = self.tree(program) if nodes is None else nodes
        window = self._window_node(nodes)
        if window is None:
            return []
        wx, wy = window["extents"][0], window["extents"][1]
        out = []
        for n in nodes:
            if n["role"] not in LABEL_ROLES or "showing" not in n["states"] or not n["extents"]:
                continue
            x, y, w, h = n["extents"]
            out.append({"name": n["text"] if n["text"] is not None and not n["name"] else n["name"],
                        "description": n["description"], "rect": (x - wx, y - wy, w, h)})
        return out

    @staticmethod
    def find_label(labels, form_name):
        """The label named `form_name` in the form: by its description, else by its place; or None."""
        named = [l for l in labels if l.get("description") == form_name]
        if named:
            return named[0]
        if form_name not in FORM:
            return None
        x, y, w, h, _page = FORM[form_name]
        cx, cy = x + w / 2, y + h / 2
        hits = [l for l in labels
                if l["rect"][0] <= cx < l["rect"][0] + l["rect"][2] and l["rect"][1] <= cy < l["rect"][1] + l["rect"][3]]
        # The smallest rectangle wins: a label nested in a bigger one is the more specific control.
        hits.sort(key=lambda l: l["rect"][2] * l["rect"][3])
        return hits[0] if hits else None

    def read_labels(self, program, form_names):
        """{form name: text or None} for the given controls, from one reading of the tree."""
        labels = self.labels(program)
        out = {}
        for name in form_names:
            label = self.find_label(labels, name)
            out[name] = label["name"] if label else None
        return out

    def screenshot(self, path):
        if not self.display:
            return False
        r = subprocess.run(["import", "-display", self.display, "-window", "root", path], env=self.env(),
                           capture_output=True, timeout=30)
        return r.returncode == 0

    # ---- teardown -------------------------------------------------------------------------------

    def keep_artifacts(self):
        """The last screenshot and every log of this test, for a person to look at after a failure."""
        base = os.environ.get("NUBIVEX_E2E_ARTIFACTS")
        if not base:
            return
        folder = os.path.join(base, self.name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder, exist_ok=True)
        try:
            self.screenshot(os.path.join(folder, "screen.png"))
        except Exception:  # a broken X server must not hide the test's own failure
            pass
        for entry in os.listdir(self.tmp):
            if entry.endswith(".log"):
                shutil.copy2(os.path.join(self.tmp, entry), folder)
        ini = self.settings_path()
        if os.path.exists(ini):
            shutil.copy2(ini, folder)

    def close(self):
        for _label, popen in reversed(self._procs):
            if popen.poll() is None:
                try:
                    os.killpg(popen.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
        for _label, popen in reversed(self._procs):
            try:
                popen.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
            # Children left in the group (the AT-SPI launcher's bus and registry) go too.
            try:
                os.killpg(popen.pid, signal.SIGKILL)
            except (ProcessLookupError, PermissionError):
                pass
            try:
                popen.wait(timeout=5)
            except subprocess.TimeoutExpired:
                pass
            for stream in (popen.stdout, popen.stderr):
                if stream:
                    stream.close()
        self._procs.clear()
        for path in reversed(self._mounts):
            subprocess.run(["umount", path], capture_output=True, timeout=10)
        self._mounts.clear()
        shutil.rmtree(self.tmp, ignore_errors=True)


# A refresh that ended well, or one that failed in whole or in part (the cause, then the quick retry).
STATUS_AFTER_REFRESH = re.compile(r"^(刷新数据完成|\d+ 秒后刷新|(刷新失败|部分数据未更新)：.+)$")


def refresh_done(session, program):
    """True once the status line says a refresh has ended ("刷新数据完成", the countdown, or what failed)."""
    text = session.read_labels(program, ["标签EX_提示标签"])["标签EX_提示标签"] or ""
    return bool(STATUS_AFTER_REFRESH.match(text))


def program_has(marker):
    """Whether the program under test contains `marker` (bytes), e.g. a Qt class name: a static library's
    part is in the binary only when the program uses it."""
    try:
        with open(os.environ.get("NUBIVEX_BIN", ""), "rb") as f:
            return marker in f.read()
    except OSError:
        return False


class E2ETestCase(unittest.TestCase):
    """Gives each test a fresh `self.session` with the desktop running; tears it all down afterwards.

    A test class of a part that may not be in the program yet names it in REQUIRES, a list of
    (marker in the binary, what is missing): the tests skip, saying so, until the program uses that part.
    """

    REQUIRES = ()

    def setUp(self):
        for marker, missing in self.REQUIRES:
            if not program_has(marker):
                self.skipTest(f"{missing} (no {marker.decode()} in {os.environ.get('NUBIVEX_BIN')})")
        self.session = Session(self.id().split(".")[-1])
        try:
            self.session.start_desktop()
        except BaseException:
            self.session.keep_artifacts()
            self.session.close()
            raise

    def tearDown(self):
        problems = []
        try:
            self.session.keep_artifacts()
            # Every copy must also end cleanly: exit code 0, and under the sanitizers no report (leaks
            # included: the exit route runs LeakSanitizer).
            problems = self.session.stop_programs()
        finally:
            self.session.close()
        self.assertEqual(problems, [], "every copy of the program ends cleanly")


def isolate_network():
    """Moves this process (and so everything it starts) into a network namespace of its own, loopback up.

    The program's single-instance guard is an abstract socket, which lives in the network namespace: in a
    private one, a nubivex the developer is running (or another test) can neither swallow the test's copy as
    a "second copy" nor be shown by it. It also keeps every test's traffic on a loopback nobody else has.
    Needs CAP_SYS_ADMIN (root, as on CI); without it the tests run in the shared namespace, one at a time
    (CTest's RESOURCE_LOCK), and a running nubivex of the same user makes them fail.
    Returns True when isolated.
    """
    if os.environ.get("NUBIVEX_E2E_SHARED_NETWORK") == "1":
        return False
    clone_newnet = 0x40000000
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(clone_newnet) != 0:
        print(f"note: no private network namespace ({os.strerror(ctypes.get_errno())}); "
              "a running nubivex of this user will disturb the tests", file=sys.stderr)
        return False
    siocgifflags, siocsifflags, iff_up = 0x8913, 0x8914, 0x1
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        request = struct.pack("16sh", b"lo", 0)
        flags = struct.unpack("16sh", fcntl.ioctl(s, siocgifflags, request)[:18])[1]
        fcntl.ioctl(s, siocsifflags, struct.pack("16sh", b"lo", flags | iff_up))
    return True


def main():
    """Runs the tests of the calling module (or those named on the command line).

    Exits 77 (CTest's SKIP_RETURN_CODE) when every selected test was skipped, so a skip shows as one.
    """
    isolate_network()
    names = sys.argv[1:]
    loader = unittest.TestLoader()
    module = sys.modules["__main__"]
    suite = loader.loadTestsFromNames(names, module) if names else loader.loadTestsFromModule(module)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(77)
    sys.exit(0)
