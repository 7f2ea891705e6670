#!/usr/bin/python3
"""What a screen reader finds: every control a person uses has a name, on every page a person can reach."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import FORM, E2ETestCase, wait_until  # noqa: E402

# Roles of the things a person operates; each needs a name a screen reader can speak.
OPERATED = {"push button", "toggle button", "check box", "radio button", "text", "entry", "password text",
            "combo box", "spin button", "slider", "list", "list box", "table", "tree table", "tree", "page tab",
            "link", "menu item"}
# The left column's page buttons and the page each one shows (the page's accessible name is its form title).
PAGES = [("按钮EX3", "设置"), ("按钮EX4", "关于"), ("按钮EX6", "城市代码获取"), ("按钮EX1", "主页保留1")]


def unnamed_controls(nodes):
    return [(n["role"], n["description"]) for n in nodes
            if n["role"] in OPERATED and "showing" in n["states"] and n["extents"] and not n["name"].strip()]


class Accessibility(E2ETestCase):
    def start_on_main_page(self):
        s = self.session
        program = s.start_program(s.install_program(s.start_service()))
        window = s.wait_window(timeout=20)
        wait_until(lambda: s.read_labels(program, ["标签EX_城市名称"])["标签EX_城市名称"] == "北京", 30,
                   "the main page")
        return program, window

    def page_shown(self, program, title):
        return any(n["name"] == title and "showing" in n["states"] and n["depth"] >= 3
                   for n in self.session.tree(program))

    def test_every_operated_control_has_a_name_on_every_page(self):
        s = self.session
        program, _window = self.start_on_main_page()
        self.assertEqual(unnamed_controls(s.tree(program)), [], "main page")
        for button, title in PAGES:
            with self.subTest(page=title):
                node = s.control(program, button)
                self.assertIsNotNone(node, f"page button {button}")
                s.click_node(node)
                wait_until(lambda: self.page_shown(program, title), 10, f"the page {title!r}")
                self.assertEqual(unnamed_controls(s.tree(program)), [], title)

    def test_main_page_controls_sit_at_their_form_places(self):
        s = self.session
        program, _window = self.start_on_main_page()
        nodes = s.tree(program)
        window = next(n for n in nodes if n["depth"] == 1 and n["name"] == harness.WINDOW_TITLE)
        self.assertEqual(window["extents"][2:], [777, 430], "the window's size")
        wx, wy = window["extents"][:2]
        for name, (x, y, w, h, page) in FORM.items():
            if page not in (None, 1):
                continue
            with self.subTest(control=name):
                node = s.control(program, name, nodes)
                self.assertIsNotNone(node, f"{name} is showing and described by its form name")
                nx, ny, nw, nh = node["extents"]
                self.assertEqual((nx - wx, ny - wy, nw, nh), (x, y, w, h))


if __name__ == "__main__":
    harness.main()
