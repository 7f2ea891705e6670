#!/usr/bin/python3
"""The forecast pages' temperature chart: the chart button swaps the list for a chart of the same days, which a
screen reader reads out, and back; the settings switch makes a page open on its chart."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, read_ini, wait_until  # noqa: E402

# Read by hand off tests/fixtures/service/web/weather/101010100.shtml: each day's heading, weather, low, high
# (the list's "-5℃/6" and so on).
SEVEN_DAYS_READOUT = (
    "7日气温：12日（今天） 晴 最低 -5℃ 最高 6℃；13日（明天） 晴转多云 最低 -6℃ 最高 4℃；"
    "14日（后天） 多云 最低 -7℃ 最高 3℃；15日（周二） 阴转小雪 最低 -6℃ 最高 1℃；"
    "16日（周三） 小雪转阴 最低 -8℃ 最高 0℃；17日（周四） 霾 最低 -7℃ 最高 2℃；"
    "18日（周五） 雾转晴 最低 -6℃ 最高 5℃")
# Off weather15d/101010100.shtml, which writes the high first.
LATER_DAYS_READOUT_START = "8-15日气温：周六（19日） 晴 最低 -7℃ 最高 4℃；周日（20日） 多云 最低 -6℃ 最高 3℃；"


class ForecastChart(E2ETestCase):
    def start(self):
        s = self.session
        exe = s.install_program(s.start_service())
        program = s.start_program(exe)
        s.wait_window(timeout=20)
        wait_until(lambda: harness.refresh_done(s, program), 30, "the first refresh to end")
        return program

    def showing(self, program, name):
        return self.session.control(program, name) is not None

    def test_chart_button_swaps_the_list_for_a_chart_read_out_and_back(self):
        s = self.session
        program = self.start()
        for fetch, lst, chart, toggle, readout in (
                ("超级按钮EX1", "超级列表框EX_七日", "图表EX_七日气温", "按钮EX_七日图表", SEVEN_DAYS_READOUT),
                ("超级按钮EX3", "超级列表框EX_十五日", "图表EX_十五日气温", "按钮EX_十五日图表",
                 LATER_DAYS_READOUT_START)):
            with self.subTest(page=lst):
                s.click_node(s.control(program, fetch))
                wait_until(lambda: s.table_rows(program, lst), 15, lst)
                self.assertFalse(self.showing(program, chart), "the list shows first")
                button = s.control(program, toggle)
                self.assertEqual(button["name"], "气温图表")
                s.click_node(button)
                node = wait_until(lambda: s.control(program, chart), 10, "the chart")
                self.assertTrue(node["name"].startswith(readout), node["name"])
                self.assertFalse(self.showing(program, lst), "the chart takes the list's place")
                s.click_node(s.control(program, toggle))
                wait_until(lambda: self.showing(program, lst), 10, "the list again")
                self.assertFalse(self.showing(program, chart))
                s.click_node(s.control(program, "按钮EX5" if fetch == "超级按钮EX1" else "按钮EX8"))
                wait_until(lambda: s.control(program, "标签EX_城市名称"), 10, "the main page")
        # Both lists now hold days: the chart can show all fifteen.
        s.click_node(s.control(program, "超级按钮EX1"))
        wait_until(lambda: s.table_rows(program, "超级列表框EX_七日"), 15, "the seven-day list")
        s.click_node(s.control(program, "按钮EX_七日图表"))
        s.click_node(wait_until(lambda: s.control(program, "按钮EX_七日全部"), 10, "the fortnight button"))
        node = wait_until(lambda: (lambda n: n if n and n["name"].startswith("15日气温：") else None)(
            s.control(program, "图表EX_七日气温")), 10, "the fortnight chart")
        self.assertEqual(node["name"].count("最低"), 15, node["name"])
        self.assertTrue(program.running(), program.log())

    def test_settings_switch_makes_the_chart_the_default_view(self):
        s = self.session
        program = self.start()
        s.click_node(s.control(program, "按钮EX3"))
        switch = wait_until(lambda: s.control(program, "滑动按钮EX_默认显示气温图表"), 10, "the settings page")
        self.assertNotIn("checked", switch["states"])
        s.click_node(switch)
        wait_until(lambda: read_ini(s.settings_path()).get("set", {}).get("ForecastChart") == "1", 5,
                   "ForecastChart=1")
        s.click_node(s.control(program, "按钮EX1"))
        s.click_node(wait_until(lambda: s.control(program, "超级按钮EX1"), 10, "the main page"))
        node = wait_until(lambda: s.control(program, "图表EX_七日气温"), 15, "the chart as the page opens")
        self.assertTrue(node["name"].startswith(SEVEN_DAYS_READOUT), node["name"])
        self.assertFalse(self.showing(program, "超级列表框EX_七日"))
        self.assertEqual(s.control(program, "按钮EX_七日图表")["name"], "列表")


if __name__ == "__main__":
    harness.main()
