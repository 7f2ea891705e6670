#!/usr/bin/python3
"""Alarm pop-ups of the real program: with notification on, each alarm of Guangzhou (three in the recorded
alarm file) pops up in its own window, the next once the previous one is closed."""
import ctypes
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, wait_until  # noqa: E402

GUANGZHOU_TITLES = [
    "广州市气象台发布暴雨黄色预警[III级/较重]",
    "广州市气象台发布暴雨橙色预警[II级/严重]",
    "广州市气象台发布雷电黄色预警[III级/较重]",
]
POPUP_SIZE = (332, 358)


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def request_close(display_name, window):
    """Asks a window to close the way a window manager's close button does (WM_DELETE_WINDOW); this X server
    runs no window manager to do it."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(_Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x.XOpenDisplay(display_name.encode())
    if not display:
        raise harness.HarnessError(f"cannot open display {display_name}")
    try:
        event = _Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        if not x.XSendEvent(display, window, 0, 0, ctypes.byref(event)):
            raise harness.HarnessError(f"XSendEvent to window {window} failed")
        x.XFlush(display)
    finally:
        x.XCloseDisplay(display)


class AlarmPopup(E2ETestCase):
    REQUIRES = ((b"nubivex::alarms::AlarmNotifier", "the program does not show alarm pop-ups yet"),)

    def geometry(self, window):
        r = subprocess.run(["xwininfo", "-id", str(window)], env=self.session.env(), capture_output=True, text=True,
                           timeout=10)
        values = {k: int(re.search(rf"{k}:\s*(-?\d+)", r.stdout).group(1))
                  for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")}
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"], values["Height"])

    def popups(self, program):
        return {title: self.session.windows(title=title, pid=program.pid) for title in GUANGZHOU_TITLES}

    def test_guangzhou_alarms_pop_up_one_after_another(self):
        s = self.session
        port = s.start_service()
        # With the pop-up sound on: the first pop-up opens the sound module beside the program.
        program = s.start_program(s.install_program(port, extra_ini="[set]\nCode=101280101\nAutoAla=1\nAlasd=1\n"))
        main = s.wait_window(timeout=20)

        for i, title in enumerate(GUANGZHOU_TITLES):
            window = wait_until(lambda: s.windows(title=title, pid=program.pid), 20,
                                f"the pop-up of alarm {i + 1}: {title}")[0]
            shown = {t: w for t, w in self.popups(program).items() if w}
            self.assertEqual(list(shown), [title], "one pop-up at a time")
            # The first start puts pop-ups at the bottom right; no window manager draws a frame here.
            x, y, w, h = self.geometry(window)
            self.assertEqual((w, h), POPUP_SIZE)
            self.assertEqual((x, y), (1280 - (w + 10), 1024 - (h + 50)))
            # Above the main window (with no window manager here, nobody gives either the keyboard focus).
            stacking = s.stacking()
            self.assertGreater(stacking.index(window), stacking.index(main))
            if i == 1:
                # Its own close control, in the program's look.
                s.click_node(wait_until(lambda: s.control(program, "按钮_关闭"), 10, "the pop-up's close button"))
            else:
                request_close(s.display, window)
            wait_until(lambda: not s.windows(title=title, pid=program.pid), 10, f"pop-up {i + 1} to close")

        # Closed, all three stay closed: the next pop-up pass finds nothing new.
        self.assertEqual({t: w for t, w in self.popups(program).items() if w}, {})
        self.assertTrue(program.running(), program.log())
        # The sound module was found beside the copy of the program and brought Qt Multimedia with it; with no
        # audio device here the sound stays silent without a word.
        module = os.path.join(s.tmp, "lib")
        mapped = harness.mapped_files(program.pid)
        self.assertTrue([f for f in mapped if f.startswith(module) and f.endswith("/nubivex-sound.so")], sorted(mapped))
        self.assertTrue([f for f in mapped if "libQt6Multimedia.so" in f], sorted(mapped))
        self.assertNotIn("alert sound", program.log())


if __name__ == "__main__":
    harness.main()
