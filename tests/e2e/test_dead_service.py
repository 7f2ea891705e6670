#!/usr/bin/python3
"""A weather service that does not answer: the program keeps running, shows dashes (never a placeholder, never
"no alarms"), says why and counts down to a quick retry. (Once it showed empty values, "℃" alone and
"暂无气象预警信息", which reported the failure as good news.)"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, free_port, wait_until  # noqa: E402

COUNTDOWN = re.compile(r"^刷新失败：无法连接天气服务 · (\d+) 秒后重试$")
EMPTY_AFTER_FAILURE = {
    "标签EX_城市名称": "—",
    "标签EX_城市代码": "—",
    "标签EX_天气状态": "—",
    "标签EX_天气状态_eng": "—",
    "标签EX_天气温度": "—",
    "标签EX_天气温度_f": "—",
    "标签EX_天气湿度": "—",
    "标签EX_天气气压": "—",
    "标签EX_天气风向": "—",
    "标签EX_能见度": "—",
    "标签EX_风级": "—",
    "标签EX_风速": "—",
    "标签EX_今日日落": "今日落：—",
    "标签EX_明日日出": "明日出：—",
    "标签EX_气象预警": "预警信息暂时未知（无法获取）",
}


def countdown(session, program):
    text = session.read_labels(program, ["标签EX_提示标签"])["标签EX_提示标签"] or ""
    m = COUNTDOWN.match(text)
    return int(m.group(1)) if m else None


class DeadService(E2ETestCase):
    def test_closed_port_gives_dashes_the_cause_and_the_countdown(self):
        s = self.session
        program = s.start_program(s.install_program(free_port()))
        s.wait_window(timeout=20)
        first = wait_until(lambda: countdown(s, program), 30, "the countdown after the failed refresh")
        self.assertTrue(program.running(), program.log())

        shown = s.read_labels(program, list(EMPTY_AFTER_FAILURE))
        for name, text in EMPTY_AFTER_FAILURE.items():
            with self.subTest(label=name):
                self.assertEqual(shown[name], text)

        # The timer runs on: the count goes down.
        wait_until(lambda: (countdown(s, program) or first) < first, 5, "the countdown to go down")
        self.assertTrue(program.running(), program.log())


if __name__ == "__main__":
    harness.main()
