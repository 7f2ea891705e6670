#!/usr/bin/python3
"""One copy of the program per user: a second copy ends with code 0 and brings the first one forward."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, free_port, read_ini, scaled, wait_until  # noqa: E402


class SingleInstance(E2ETestCase):
    def start_first(self, extra_ini=""):
        # No weather service is needed here: a closed port keeps the refresh short and the test offline.
        exe = self.session.install_program(free_port(), extra_ini=extra_ini)
        return exe, self.session.start_program(exe)

    def test_second_copy_exits_and_leaves_one_window(self):
        s = self.session
        exe, first = self.start_first()
        window = s.wait_window(timeout=20)
        self.assertTrue(first.running(), first.log())

        second = s.start_program(exe)
        code = second.wait_exit(2)
        self.assertEqual(code, 0, "the second copy must end with code 0 within two seconds\n" + second.log())

        self.assertTrue(first.running(), "the first copy must keep running\n" + first.log())
        self.assertEqual(s.windows(), [window], "exactly the first copy's window is shown")
        self.assertEqual(s.windows(visible=False, pid=second.pid), [], "the second copy made no window")
        self.assertEqual(s.map_state(window), "IsViewable")

    def test_second_copy_raises_a_covered_window(self):
        s = self.session
        exe, first = self.start_first()
        window = s.wait_window(timeout=20)
        # Another program's window on top of ours, holding the keyboard focus.
        s.start_other_client(["xmessage", "-center", "another program on top"])
        other = s.wait_window(title="xmessage", timeout=10)
        subprocess.run(["xdotool", "windowraise", str(other), "windowfocus", "--sync", str(other)],
                       env=s.env(), check=True, capture_output=True, timeout=10)
        self.assertGreater(s.stacking().index(other), s.stacking().index(window))

        second = s.start_program(exe)
        self.assertEqual(second.wait_exit(2), 0, second.log())
        # Without a window manager, coming forward is an X raise. The keyboard focus is not checked: Qt asks
        # for it with the time of the last event it saw, older than the other program's focus change, so the
        # X server rightly refuses it; on a desktop the window manager decides (focus-stealing prevention).
        wait_until(lambda: s.stacking().index(window) > s.stacking().index(other), 5,
                   "the first copy's window to be raised above the other program")
        self.assertEqual(s.map_state(window), "IsViewable")
        self.assertTrue(first.running(), first.log())

    def test_second_copy_shows_a_hidden_first_copy(self):
        s = self.session
        # AutoHide keeps the first copy's window hidden at start (a tray icon can bring it back, so a tray host
        # runs); besides the icon, only the second copy's request can show it.
        s.start_tray_host()
        exe, first = self.start_first(extra_ini="[set]\nAutoHide=1\n")
        # The start-up handler writes the close behaviour once the guard is passed and the window is loaded.
        wait_until(lambda: "Exit" in read_ini(s.settings_path()).get("set", {}), 20,
                   "the first copy to finish its start-up")
        self.assertTrue(first.running(), first.log())
        self.assertEqual(s.windows(), [], "AutoHide=1 keeps the window hidden")

        second = s.start_program(exe)
        self.assertEqual(second.wait_exit(2), 0, second.log())
        window = s.wait_window(timeout=10)
        self.assertEqual(s.windows(visible=False, pid=second.pid), [])
        self.assertEqual(s.map_state(window), "IsViewable")
        self.assertTrue(first.running(), first.log())

    def test_two_copies_started_together_leave_exactly_one(self):
        s = self.session
        exe = s.install_program(free_port())
        copies = [s.start_program(exe), s.start_program(exe)]
        # One of the two must end by itself, with code 0; the other keeps running and shows the window.
        ended = wait_until(lambda: [p for p in copies if not p.running()], 10, "one of the two copies to end")
        self.assertEqual(len(ended), 1, "exactly one copy ends")
        self.assertEqual(ended[0].popen.returncode, 0, ended[0].log())
        survivor = next(p for p in copies if p is not ended[0])
        window = s.wait_window(timeout=20)
        self.assertEqual(s.windows(), [window])
        self.assertEqual(s.windows(visible=False, pid=ended[0].pid), [])
        self.assertTrue(survivor.running(), survivor.log())
        # Still exactly one a little later: nothing else was waiting to come up.
        deadline = time.monotonic() + scaled(1)
        while time.monotonic() < deadline:
            self.assertTrue(survivor.running(), survivor.log())
            self.assertEqual(len(s.windows()), 1)
            time.sleep(0.2)


if __name__ == "__main__":
    harness.main()
