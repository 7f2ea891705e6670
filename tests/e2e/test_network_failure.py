#!/usr/bin/python3
"""When the weather service fails, the program tells the truth: it keeps the last known weather marked old,
says what happened and when it tries again, never shows "no alarms" it did not fetch, never shows a record's
placeholder, and starts from the last known weather it cached.

The fake service runs with its control port: a test takes it down, brings it back or stalls a path while the
program runs (Session.service_control).
"""
import json
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, free_port, wait_until  # noqa: E402

VALUES = ["标签EX_城市名称", "标签EX_城市代码", "标签EX_天气状态", "标签EX_天气状态_eng", "标签EX_天气温度",
          "标签EX_天气温度_f", "标签EX_天气湿度", "标签EX_天气气压", "标签EX_天气风向", "标签EX_能见度", "标签EX_风级",
          "标签EX_风速", "标签EX_更新时间"]
STATUS = "标签EX_提示标签"
ALARMS = "标签EX_气象预警"
TIME_LINE = "标签EX_更新时间"
DASH = "—"
NO_ALARMS = "暂无气象预警信息"
FAILED_CONNECT = re.compile(r"^刷新失败：无法连接天气服务 · (\d+) 秒后重试$")
FRESH_STATUS = re.compile(r"^(刷新数据完成|\d+ 秒后刷新)$")
OLD_TIME_LINE = re.compile(r"^数据更新于 (\d\d:\d\d|\d+月\d+日 \d\d:\d\d) · (.+)$")
BEIJING_TIME_LINE = "12月12日(星期六) 14:35"
BEIJING_ALARM_LINES = ["（点击查看详情）", "大风蓝色预警"]
PLACEHOLDERS = ("Null", "Unknown", "NULL")


def beijing_cache(fetched_at, city="101010100"):
    """A cache file as the program writes it: Beijing's recorded weather, fetched at `fetched_at`."""
    conditions = {"at": fetched_at, "ObservationTime": "14:35", "ObservationDate": "12月12日(星期六)",
                  "CityNumber": "101010100", "CityName": "北京", "TemperatureC": "3.2", "TemperatureF": "37.8",
                  "Humidity": "31%", "Visibility": "12km", "Pressure": "1027", "WeatherText": "晴",
                  "WeatherTextEn": "Sunny", "WindDirection": "西北风", "WindGrade": "2级", "WindSpeed": "8km/h"}
    alarm = {"Detail": "北京市气象台发布大风蓝色预警信号", "Title": "北京市气象台发布大风蓝色预警[IV级/一般]",
             "Level": "蓝色", "Kind": "大风"}
    return json.dumps({"version": 1, "city": city, "conditions": conditions,
                       "sun": {"at": fetched_at, "sunset": "16:51", "sunrise": "07:25"},
                       "alarms": {"at": fetched_at, "list": [alarm]}}, ensure_ascii=False)


class NetworkFailure(E2ETestCase):
    REQUIRES = [(b"nubivex/current.json", "the last known weather and its marks of old data")]

    def cache_path(self):
        return os.path.join(self.session.home, ".cache", "nubivex", "current.json")

    def write_cache(self, text):
        os.makedirs(os.path.dirname(self.cache_path()), exist_ok=True)
        with open(self.cache_path(), "w", encoding="utf-8") as f:
            f.write(text)

    def read(self, program, names):
        return self.session.read_labels(program, names)

    def status(self, program):
        return self.read(program, [STATUS])[STATUS] or ""

    def assert_no_placeholder(self, program):
        for label in self.session.labels(program):
            for placeholder in PLACEHOLDERS:
                self.assertNotIn(placeholder, label["name"] or "", label)

    def picture_name(self, program):
        node = self.session.control(program, "图片框_天气状态标识")
        return node["name"] if node else None

    def refresh_now(self, program, window):
        """A click on the countdown line refreshes at once."""
        self.session.click_control(window, STATUS)

    def test_service_down_at_the_first_start_without_a_cache(self):
        s = self.session
        s.start_service(control=True)
        s.service_control("down")
        program = s.start_program(s.install_program(s.service_port))
        s.wait_window(timeout=20)
        status = wait_until(lambda: FAILED_CONNECT.match(self.status(program)), 30, "the failure on the status line")
        # The next try comes soon, not after the five-minute interval.
        self.assertLessEqual(int(status.group(1)), 30)

        shown = self.read(program, VALUES + [ALARMS, "标签EX_今日日落", "标签EX_明日日出"])
        for name in VALUES:
            with self.subTest(label=name):
                self.assertEqual(shown[name], DASH)
        self.assertEqual(shown[ALARMS], "预警信息暂时未知（无法获取）")
        self.assertEqual(shown["标签EX_今日日落"], "今日落：" + DASH)
        self.assert_no_placeholder(program)
        self.assertEqual(self.picture_name(program), "天气图片：无")

        # The service comes back: the quick retry (30 s) brings the data without a click.
        s.service_control("up")
        wait_until(lambda: self.read(program, ["标签EX_城市名称"])["标签EX_城市名称"] == "北京", 45,
                   "the quick retry to bring the data")
        shown = self.read(program, [TIME_LINE, ALARMS])
        self.assertEqual(shown[TIME_LINE], BEIJING_TIME_LINE)
        self.assertEqual(shown[ALARMS].splitlines(), BEIJING_ALARM_LINES)
        wait_until(lambda: FRESH_STATUS.match(self.status(program)), 5, "the normal countdown")
        self.assertEqual(self.picture_name(program), "天气图片：晴")

    def test_good_data_then_the_service_goes_down_and_comes_back(self):
        s = self.session
        s.start_service(control=True)
        program = s.start_program(s.install_program(s.service_port))
        window = s.wait_window(timeout=20)
        wait_until(lambda: self.read(program, [TIME_LINE])[TIME_LINE] == BEIJING_TIME_LINE, 30, "the first data")
        wait_until(lambda: FRESH_STATUS.match(self.status(program)), 10, "the countdown")
        # A good refresh left the last known weather on disk.
        wait_until(lambda: os.path.exists(self.cache_path()), 10, "the cache file")
        with open(self.cache_path(), encoding="utf-8") as f:
            self.assertEqual(json.load(f)["city"], "101010100")

        s.service_control("down")
        self.refresh_now(program, window)
        wait_until(lambda: FAILED_CONNECT.match(self.status(program)), 30, "the failed refresh")
        shown = self.read(program, ["标签EX_城市名称", "标签EX_天气温度", TIME_LINE, ALARMS])
        self.assertEqual(shown["标签EX_城市名称"], "北京")
        self.assertEqual(shown["标签EX_天气温度"], "3.2℃")
        self.assertRegex(shown[TIME_LINE], r"^数据更新于 \d\d:\d\d · 网络不可用$")
        lines = shown[ALARMS].splitlines()
        self.assertRegex(lines[0], r"^预警信息暂时未知，以下为 \d\d:\d\d 的预警（点击查看详情）$")
        self.assertEqual(lines[1:], ["大风蓝色预警"])
        self.assertNotIn(NO_ALARMS, shown[ALARMS])
        self.assertEqual(self.picture_name(program), "天气图片：晴")

        s.service_control("up")
        self.refresh_now(program, window)
        wait_until(lambda: self.read(program, [TIME_LINE])[TIME_LINE] == BEIJING_TIME_LINE, 30,
                   "fresh data without the mark")
        self.assertEqual(self.read(program, [ALARMS])[ALARMS].splitlines(), BEIJING_ALARM_LINES)
        wait_until(lambda: FRESH_STATUS.match(self.status(program)), 10, "the normal countdown")

    def test_a_stalled_service_costs_one_time_out(self):
        s = self.session
        s.start_service(control=True, misbehave=["/sk_2d/*=stall", "/weather1d/*=stall", "/dingzhi/*=stall"])
        program = s.start_program(s.install_program(s.service_port))
        s.wait_window(timeout=20)
        started = time.monotonic()
        wait_until(lambda: self.status(program).startswith("刷新失败：天气服务无响应"), 45,
                   "the time-out on the status line")
        took = time.monotonic() - started
        # Three documents at once: one 15 s time-out, not three (45 s). A sanity bound, not a timing test.
        self.assertLess(took, harness.scaled(2 * 15))
        self.assertEqual(self.read(program, [ALARMS])[ALARMS], "预警信息暂时未知（无法获取）")
        self.assert_no_placeholder(program)

    def test_a_start_with_a_cache_and_the_service_down(self):
        s = self.session
        two_hours_ago = int(time.time()) - 2 * 3600
        self.write_cache(beijing_cache(two_hours_ago))
        program = s.start_program(s.install_program(free_port()))
        s.wait_window(timeout=20)
        wait_until(lambda: self.read(program, ["标签EX_城市名称"])["标签EX_城市名称"] == "北京", 10,
                   "the cached weather at once")
        shown = self.read(program, VALUES + [ALARMS])
        self.assertEqual(shown["标签EX_天气温度"], "3.2℃")
        mark = OLD_TIME_LINE.match(shown[TIME_LINE] or "")
        self.assertIsNotNone(mark, shown[TIME_LINE])
        self.assertIn(mark.group(2), ("2 小时前", "网络不可用"))
        self.assertNotIn(NO_ALARMS, shown[ALARMS])
        wait_until(lambda: FAILED_CONNECT.match(self.status(program)), 30, "the failed refresh")
        self.assertRegex(self.read(program, [TIME_LINE])[TIME_LINE], r"^数据更新于 .+ · 网络不可用$")

    def check_ignored_cache(self, text):
        s = self.session
        self.write_cache(text)
        program = s.start_program(s.install_program(free_port()))
        s.wait_window(timeout=20)
        wait_until(lambda: FAILED_CONNECT.match(self.status(program)), 30, "the failed refresh")
        shown = self.read(program, VALUES)
        for name in VALUES:
            with self.subTest(label=name):
                self.assertEqual(shown[name], DASH)
        self.assert_no_placeholder(program)
        self.assertTrue(program.running(), program.log())

    def test_a_corrupt_cache_is_ignored(self):
        self.check_ignored_cache(beijing_cache(int(time.time()) - 60)[:150])

    def test_a_cache_of_another_city_is_ignored(self):
        self.check_ignored_cache(beijing_cache(int(time.time()) - 60, city="101280101"))


if __name__ == "__main__":
    harness.main()
