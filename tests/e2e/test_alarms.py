#!/usr/bin/python3
"""Weather alarms: the pop-up for an alarm not shown before, and the details behind the main page's summary."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, wait_until  # noqa: E402

# tests/fixtures/service/data/dingzhi/101010100.html: one alarm (w13 title, w9 detail, w7 level, w5 kind).
TITLE = "北京市气象台发布大风蓝色预警[IV级/一般]"
DETAIL = ("北京市气象台12日09时35分发布大风蓝色预警信号：预计12日10时至20时，本市大部分地区有4级左右偏北风，"
          "阵风6、7级，山区阵风可达8级左右，请注意防范。")
POPUP_SIZE = (332, 358)


class Alarms(E2ETestCase):
    REQUIRES = [(b"nubivex::alarms::AlarmNotifier",
                 "the alarm pop-ups and details boxes are not in the program yet")]

    def start(self, extra_ini):
        s = self.session
        program = s.start_program(s.install_program(s.start_service(), extra_ini=extra_ini))
        s.wait_window(timeout=20)
        wait_until(lambda: harness.refresh_done(s, program), 30, "the first refresh to end")
        return program

    def geometry(self, window):
        r = subprocess.run(["xwininfo", "-id", str(window)], env=self.session.env(), capture_output=True,
                           text=True, timeout=10)
        get = lambda key: int(re.search(key + r":\s*(-?\d+)", r.stdout).group(1))  # noqa: E731
        return get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")

    def test_new_alarm_pops_up_at_the_chosen_place(self):
        s = self.session
        program = self.start("[set]\nAutoAla=1\nAlaDin=1\n")  # notify on, top left
        popup = s.wait_window(title=TITLE, timeout=10)
        x, y, w, h = self.geometry(popup)
        self.assertEqual((w, h), POPUP_SIZE)
        self.assertEqual((x, y), (10, 10), "top left")
        nodes = s.top_levels(program).get(TITLE)
        self.assertIsNotNone(nodes, "the pop-up is readable over AT-SPI")
        self.assertIn(DETAIL, [n["name"] for n in nodes if n["role"] == "label"])

    def test_no_pop_up_when_notification_is_off(self):
        s = self.session
        program = self.start("")
        # The refresh has ended and listed the alarm; a pass would have started before it ended.
        self.assertIn("大风蓝色预警", s.read_labels(program, ["标签EX_气象预警"])["标签EX_气象预警"] or "")
        self.assertEqual(s.windows(title=TITLE, visible=False), [])
        # Without a sound to play, the sound module and Qt Multimedia stay out of the idle program; and the
        # artwork, all PNG, is read without Qt's image-format plugins.
        mapped = harness.mapped_files(program.pid)
        self.assertEqual([f for f in mapped if "nubivex-sound" in f or "libQt6Multimedia" in f
                          or "/imageformats/" in f], [])

    def test_summary_click_shows_each_alarm_in_a_box(self):
        s = self.session
        program = self.start("")
        s.click_node(s.control(program, "标签EX_气象预警"))
        box = wait_until(lambda: s.top_levels(program).get("【蓝色】大风"), 10, "the alarm's details box")
        self.assertIn(DETAIL, [n["name"] for n in box if n["role"] == "label"])


if __name__ == "__main__":
    harness.main()
