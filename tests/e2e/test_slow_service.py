#!/usr/bin/python3
"""A slow weather service: the window stays usable while the first refresh waits, then the data arrives."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, wait_until  # noqa: E402

# Long enough for the checks below to run inside it, also in the slower sanitizer build.
DELAY_MS = int(4000 * harness.SLOWDOWN)


class SlowService(E2ETestCase):
    def test_window_answers_while_the_first_refresh_waits(self):
        s = self.session
        port = s.start_service(misbehave=[f"/sk_2d/101010100.html=delay:{DELAY_MS}"])
        program = s.start_program(s.install_program(port))
        s.wait_window(timeout=20)
        # The loading page and the status while the live conditions are on their way: with nothing known yet it
        # says it is fetching (once "正在刷新数据...", a refresh of data it did not have).
        wait_until(lambda: s.read_labels(program, ["标签EX_提示标签", "标签EX2"]) ==
                   {"标签EX_提示标签": "正在获取数据…", "标签EX2": "数据加载中，请耐心等待..."}, 10,
                   "the loading page")
        # The page buttons work meanwhile: the refresh runs off the UI thread.
        s.click_node(s.control(program, "按钮EX4"))
        about = wait_until(lambda: s.control(program, "标签EX4"), 3, "the about page while the refresh waits")
        self.assertEqual(about["name"], "Nubivex v1.1.0.0")
        self.assertEqual(s.read_labels(program, ["标签EX_提示标签"])["标签EX_提示标签"], "正在获取数据…",
                         "the refresh is still waiting")
        # When the answer comes, the first refresh shows the main page with the data.
        wait_until(lambda: s.read_labels(program, ["标签EX_城市名称"])["标签EX_城市名称"] == "北京", 20,
                   "the main page after the slow answer")
        self.assertTrue(harness.refresh_done(s, program))


if __name__ == "__main__":
    harness.main()
