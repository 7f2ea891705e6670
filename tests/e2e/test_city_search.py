#!/usr/bin/python3
"""City search and choice: search by name, pick a row, save the code; the next start shows that city."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, read_ini, wait_until  # noqa: E402

HINT = "在此处输入您所在的城市或地区名称"
# tests/fixtures/service/search/广州.txt: display name = last field - field 4 - field 2, then the code.
GUANGZHOU_ROWS = [["广东-广州-广州", "101280101"], ["广东-广州-番禺", "101280102"]]
# search/北京.txt lists five places; 故宫 is a scenic spot (its last field holds 景点) and is left out.
BEIJING_ROWS = [["北京-北京-北京", "101010100"], ["北京-北京-海淀", "101010200"], ["北京-北京-朝阳", "101010300"],
                ["北京-北京-大兴", "101011100"]]


class CitySearch(E2ETestCase):
    def start(self, exe):
        s = self.session
        program = s.start_program(exe)
        s.wait_window(timeout=20)
        wait_until(lambda: harness.refresh_done(s, program), 30, "the first refresh to end")
        return program

    def search(self, program, words, expected_rows):
        s = self.session
        box = s.control(program, "编辑框EX1")
        s.click_node(box)
        # Taking the focus clears the grey hint, so the typed words are the whole text.
        wait_until(lambda: (s.control(program, "编辑框EX1") or {}).get("text") == "", 5, "the hint to clear")
        s.type_text(words)
        wait_until(lambda: (s.control(program, "编辑框EX1") or {}).get("text") == words, 5, "the typed words")
        s.click_node(s.control(program, "超级按钮EX2"))
        wait_until(lambda: s.table_rows(program, "超级列表框EX_城市搜索") == expected_rows, 15,
                   f"the results for {words}")

    def test_search_choose_save_and_see_the_city_at_the_next_start(self):
        s = self.session
        exe = s.install_program(s.start_service())
        program = self.start(exe)
        s.click_node(s.control(program, "按钮EX6"))
        wait_until(lambda: s.control(program, "编辑框EX1"), 10, "the city code page")
        self.assertEqual(s.control(program, "编辑框EX1")["text"], HINT)

        self.search(program, "北京", BEIJING_ROWS)
        # A second search replaces the rows.
        s.click_node(s.control(program, "编辑框EX1"))
        s.clear_focused_text()
        # Under load the typed keys may still be on their way: search only once the box holds the whole words.
        wait_until(lambda: (s.control(program, "编辑框EX1") or {}).get("text") == "", 5, "the box to clear")
        s.type_text("广州")
        wait_until(lambda: (s.control(program, "编辑框EX1") or {}).get("text") == "广州", 5, "the typed words")
        s.click_node(s.control(program, "超级按钮EX2"))
        wait_until(lambda: s.table_rows(program, "超级列表框EX_城市搜索") == GUANGZHOU_ROWS, 15, "the results for 广州")

        cells = [n for n in s.subtree(program, "超级列表框EX_城市搜索") if n["role"] == "table cell"]
        s.double_click_node(next(c for c in cells if c["name"] == "广东-广州-广州"))
        wait_until(lambda: (s.control(program, "编辑框EX2") or {}).get("text") == "101280101", 5,
                   "the code in the code box")

        s.click_node(s.control(program, "按钮EX7"))
        box = wait_until(lambda: s.top_levels(program).get("Nubivex"), 10, "the saved message")
        self.assertIn("代码保存完成，重启软件查看效果~", [n["name"] for n in box if n["role"] == "label"])
        self.assertEqual(read_ini(s.settings_path())["set"].get("Code"), "101280101")
        s.click_node(next(n for n in box if n["role"] == "push button"))
        wait_until(lambda: "Nubivex" not in s.top_levels(program), 10, "the message to close")
        # The running program keeps its city until the next start; hidden pages are not read, so go home first.
        s.click_node(s.control(program, "按钮EX1"))
        wait_until(lambda: s.read_labels(program, ["标签EX_城市代码"])["标签EX_城市代码"], 10, "the main page")
        self.assertEqual(s.read_labels(program, ["标签EX_城市代码"]), {"标签EX_城市代码": "101010100"})

        program.popen.terminate()
        self.assertEqual(program.wait_exit(10), 0, program.log())
        program = self.start(exe)
        wait_until(lambda: s.read_labels(program, ["标签EX_城市名称"])["标签EX_城市名称"] == "广州", 30,
                   "the main page to show 广州")
        shown = s.read_labels(program, ["标签EX_城市代码", "标签EX_天气状态", "标签EX_天气温度"])
        self.assertEqual(shown, {"标签EX_城市代码": "101280101", "标签EX_天气状态": "雷阵雨", "标签EX_天气温度": "17℃"})


if __name__ == "__main__":
    harness.main()
