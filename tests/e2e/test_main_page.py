#!/usr/bin/python3
"""The main page after the first refresh shows the recorded Beijing conditions (city 101010100)."""
import os
import pwd
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, wait_until  # noqa: E402

# Read by hand off tests/fixtures/service: data/sk_2d/101010100.html (live conditions),
# web/weather1d/101010100.shtml (sun times: the first "日落 " and "日出 " spans) and
# data/dingzhi/101010100.html (one alarm: 大风, 蓝色).
EXPECTED = {
    "标签EX_城市名称": "北京",
    "标签EX_城市代码": "101010100",
    "标签EX_天气状态": "晴",
    "标签EX_天气状态_eng": "Sunny",
    "标签EX_天气温度": "3.2℃",
    "标签EX_天气温度_f": "37.8℉",
    "标签EX_天气湿度": "31%",
    "标签EX_天气气压": "1027",
    "标签EX_天气风向": "西北风",
    "标签EX_能见度": "12km",
    "标签EX_风级": "2级",
    "标签EX_风速": "8km/h",
    "标签EX_更新时间": "12月12日(星期六) 14:35",
    "标签EX_今日日落": "今日落：16:51",
    "标签EX_明日日出": "明日出：07:25",
}
ALARM_LINES = ["（点击查看详情）", "大风蓝色预警"]


class MainPage(E2ETestCase):
    def test_beijing_fixture_values_on_the_main_page(self):
        s = self.session
        port = s.start_service()
        program = s.start_program(s.install_program(port))
        s.wait_window(timeout=20)
        wait_until(lambda: s.read_labels(program, ["标签EX_城市名称"])["标签EX_城市名称"] == "北京", 30,
                   "the main page to show the city name")
        names = list(EXPECTED) + ["标签EX_气象预警", "标签EX_提示标签", "标签EX_tips"]
        shown = s.read_labels(program, names)
        for name, text in EXPECTED.items():
            with self.subTest(label=name):
                self.assertEqual(shown[name], text)
        self.assertIsNotNone(shown["标签EX_气象预警"])
        self.assertEqual(shown["标签EX_气象预警"].splitlines(), ALARM_LINES)
        self.assertRegex(shown["标签EX_提示标签"] or "", r"^(刷新数据完成|\d+ 秒后刷新)$")
        user = pwd.getpwuid(os.getuid()).pw_name
        self.assertIn(shown["标签EX_tips"], ["你好呀，" + user, "早安，祝你能愉快的度过这一天~",
                                             "中午到啦，快去饱餐一顿吧。", "夜深了，注意休息哟~"])
        self.assertTrue(program.running(), program.log())


if __name__ == "__main__":
    harness.main()
