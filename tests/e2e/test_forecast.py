#!/usr/bin/python3
"""The seven-day forecast page: fetched on a press, listed row by row; a failed fetch says so."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, free_port, wait_until  # noqa: E402

# Read by hand off tests/fixtures/service/web/weather/101010100.shtml: columns 状况, 日期, 最低/高温度, 风
# (column 0 holds the picture). The page writes "&lt;3级"; the list shows the decoded "<3级".
SEVEN_DAYS = [
    ["晴", "12日（今天）", "-5℃/6", "3-4级转<3级 - 西北风"],
    ["晴转多云", "13日（明天）", "-6℃/4", "<3级 - 北风"],
    ["多云", "14日（后天）", "-7℃/3", "<3级 - 东北风"],
    ["阴转小雪", "15日（周二）", "-6℃/1", "<3级 - 东风"],
    ["小雪转阴", "16日（周三）", "-8℃/0", "3-4级 - 北风"],
    ["霾", "17日（周四）", "-7℃/2", "<3级 - 南风"],
    ["雾转晴", "18日（周五）", "-6℃/5", "4-5级转3-4级 - 西北风"],
]


def text_columns(rows):
    """The rows without the picture column (the first cell of each row, when the row has five)."""
    return [row[1:] if len(row) == 5 else row for row in rows]


class Forecast(E2ETestCase):
    def start(self, port):
        s = self.session
        program = s.start_program(s.install_program(port))
        s.wait_window(timeout=20)
        wait_until(lambda: harness.refresh_done(s, program), 30, "the first refresh to end")
        return program

    def test_seven_days_listed_from_the_service(self):
        s = self.session
        program = self.start(s.start_service())
        s.click_node(s.control(program, "超级按钮EX1"))
        rows = wait_until(lambda: s.table_rows(program, "超级列表框EX_七日"), 15, "the seven-day list")
        self.assertEqual(text_columns(rows), SEVEN_DAYS)
        # Back to the main page with the page's own button.
        s.click_node(s.control(program, "按钮EX5"))
        wait_until(lambda: s.control(program, "标签EX_城市名称"), 10, "the main page")

    def test_failed_fetch_says_so_and_returns_to_the_main_page(self):
        s = self.session
        program = self.start(free_port())
        s.click_node(s.control(program, "超级按钮EX1"))
        # A box without a title of its own is titled "信息：".
        box = wait_until(lambda: s.top_levels(program).get("信息："), 15, "the failure message")
        # The message names the cause (once it was "获取数据失败" alone).
        self.assertIn("获取数据失败：无法连接天气服务", [n["name"] for n in box if n["role"] == "label"])
        s.click_node(next(n for n in box if n["role"] == "push button"))
        wait_until(lambda: s.control(program, "标签EX_城市名称"), 10, "the main page")
        self.assertTrue(program.running(), program.log())


if __name__ == "__main__":
    harness.main()
