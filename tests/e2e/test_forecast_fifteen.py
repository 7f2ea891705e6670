#!/usr/bin/python3
"""The days 8-15 page: fetched on a press behind the loading page, listed row by row, left with its own button."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, wait_until  # noqa: E402

# Read by hand off tests/fixtures/service/web/weather15d/101010100.shtml: columns 状况, 日期, 最低/高温度, 风
# (column 0 holds the picture; 浮尘 has none). The page writes "&lt;3级"; the list shows the decoded "<3级".
# The page writes a day's high first; the list shows the low first, as the seven-day list does.
FIFTEEN_DAYS = [
    ["晴", "周六（19日）", "-7℃/4", "3-4级 - 西北风"],
    ["多云", "周日（20日）", "-6℃/3", "<3级 - 北风"],
    ["阴", "周一（21日）", "-5℃/2", "<3级 - 东北风转北风"],
    ["小雪", "周二（22日）", "-6℃/0", "<3级 - 东风"],
    ["雨夹雪", "周三（23日）", "-4℃/1", "<3级 - 南风"],
    ["大风", "周四（24日）", "-8℃/3", "5-6级 - 西北风"],
    ["晴", "周五（25日）", "-9℃/2", "3-4级 - 北风"],
    ["浮尘", "周六（26日）", "-5℃/5", "<3级 - 西南风"],
]
LOADING_TEXT = "数据加载中，请耐心等待..."


def text_columns(rows):
    """The rows without the picture column (the first cell of each row, when the row has five)."""
    return [row[1:] if len(row) == 5 else row for row in rows]


class FifteenDayForecast(E2ETestCase):
    def start(self, port):
        s = self.session
        program = s.start_program(s.install_program(port))
        s.wait_window(timeout=20)
        wait_until(lambda: harness.refresh_done(s, program), 30, "the first refresh to end")
        return program

    def loading_shown(self, program):
        return any(n["role"] == "label" and n["name"] == LOADING_TEXT and "showing" in n["states"]
                   for n in self.session.tree(program))

    def test_days_eight_to_fifteen_listed_behind_the_loading_page(self):
        s = self.session
        # A slow answer keeps the loading page up long enough to be read.
        program = self.start(s.start_service(misbehave=["/weather15d/*=delay:6000"]))
        s.click_node(s.control(program, "超级按钮EX3"))
        wait_until(lambda: self.loading_shown(program), 10, "the loading page")
        rows = wait_until(lambda: s.table_rows(program, "超级列表框EX_十五日"), 20, "the days 8-15 list")
        self.assertEqual(text_columns(rows), FIFTEEN_DAYS)
        self.assertFalse(self.loading_shown(program))
        # Back to the main page with the page's own button.
        s.click_node(s.control(program, "按钮EX8"))
        wait_until(lambda: s.control(program, "标签EX_城市名称"), 10, "the main page")
        self.assertTrue(program.running(), program.log())


if __name__ == "__main__":
    harness.main()
