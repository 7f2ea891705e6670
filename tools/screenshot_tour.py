#!/usr/bin/python3
"""Screenshots of every page and dialog of the real program, on a light or a dark desktop, at any scale.

    tools/screenshot_tour.py OUT_DIR [--dark] [--scale S] [--build-dir DIR]

Runs the program as the end-to-end tests do (tests/e2e/harness.py): its own Xvfb, session bus and AT-SPI bus,
openbox as the window manager when it is installed, trayer as the notification area, and the fake weather service
with the recorded responses. "Dark" is a real dark desktop theme: Qt's GTK 3 platform theme
(qt6-gtk-platformtheme) with GTK_THEME=Adwaita:dark, so every window that takes the desktop's palette turns dark.
The program is driven the way a person would (clicks at the controls' places, keys), and each state is written
to OUT_DIR as a PNG of the window (or of the whole screen for the tray and dialogs):

    page0-loading  page1-main  page2-seven-days  page3-days-8-15  page5-settings  page6-about  page7-city
    page2-seven-days-chart  page3-days-8-15-chart  page3-fortnight-chart
    dialog-alarm-popup  dialog-alarm-details  dialog-close-question  dialog-message  tooltip  tray

Needs: Xvfb, xdotool, ImageMagick (import, convert), trayer, python3; optionally openbox and the GTK 3 theme.
"""
import argparse
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import harness  # noqa: E402
from harness import Session, free_port, wait_until  # noqa: E402


def crop_window(session, window, path):
    """The window alone, as a person sees it (with its frame when a window manager draws one)."""
    r = subprocess.run(["import", "-display", session.display, "-window", str(window), "-frame", path],
                       env=session.env(), capture_output=True, timeout=30)
    if r.returncode != 0:
        session.screenshot(path)


def settle():
    # Animations (the page glide, the loading picture) end within half a second.
    time.sleep(0.8)


def key(session, *keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=session.env(), check=True,
                   capture_output=True, timeout=10)


class ScaledSession(Session):
    """Qt's AT-SPI bridge gives places in the program's logical pixels; with QT_SCALE_FACTOR the pointer needs
    device pixels."""

    def __init__(self, name, scale):
        super().__init__(name)
        self.scale = scale

    def tree(self, program):
        nodes = super().tree(program)
        for n in nodes:
            if n.get("extents"):
                n["extents"] = [round(v * self.scale) for v in n["extents"]]
        return nodes


def tour(out, dark, scale):
    os.makedirs(out, exist_ok=True)
    s = ScaledSession("tour", scale)
    try:
        # The screen grows with the scale, so the window fits as it does on a 1280x1024 screen at 1x.
        s.start_desktop(screen=f"{round(1280 * scale)}x{round(1024 * scale)}x24")
        if subprocess.run(["which", "openbox"], capture_output=True).returncode == 0:
            s.start_other_client(["openbox"])
            time.sleep(0.5)
        s.start_tray_host()
        # The loading page stays up while the service holds its answers a few seconds.
        port = s.start_service(control=True, misbehave=[f"/{p}/*=delay:5000" for p in ("sk_2d", "weather1d", "dingzhi")])
        extra = {"QT_SCALE_FACTOR": str(scale)} if scale != 1 else {}
        if dark:
            extra.update(QT_QPA_PLATFORMTHEME="gtk3", GTK_THEME="Adwaita:dark")
        exe = s.install_program(port, extra_ini="[set]\nAutoAla=1\n")
        program = s.start_program(exe, **extra)
        window = s.wait_window(timeout=20)
        settle()
        crop_window(s, window, os.path.join(out, "page0-loading.png"))
        s.service_control("clear")
        wait_until(lambda: harness.refresh_done(s, program), 60, "the first refresh to end")

        popups = wait_until(lambda: {k: v for k, v in s.top_levels(program).items() if "预警" in k}, 15,
                            "the alarm pop-up")
        settle()
        s.screenshot(os.path.join(out, "dialog-alarm-popup.png"))
        for _title, nodes in popups.items():
            close = next((n for n in nodes if n["role"] == "push button"), None)
            if close:
                s.click_node(close)
        settle()
        crop_window(s, window, os.path.join(out, "page1-main.png"))
        s.screenshot(os.path.join(out, "tray.png"))

        s.click_node(s.control(program, "标签EX_气象预警"))
        settle()
        s.screenshot(os.path.join(out, "dialog-alarm-details.png"))
        key(s, "Escape")
        settle()

        for button, lst, name in (("超级按钮EX1", "超级列表框EX_七日", "page2-seven-days"),
                                  ("超级按钮EX3", "超级列表框EX_十五日", "page3-days-8-15")):
            s.click_node(s.control(program, button))
            rows = wait_until(lambda: s.table_rows(program, lst), 20, f"the list {lst}")
            settle()
            crop_window(s, window, os.path.join(out, name + ".png"))
            if name == "page2-seven-days":
                # A list cell's tooltip: the pointer rests on the first row's wind column.
                cell = next(n for n in s.subtree(program, lst) if n["role"] == "table cell" and n["name"] == rows[0][-1])
                x, y, w, h = cell["extents"]
                subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2)], env=s.env(), check=True,
                               timeout=10)
                time.sleep(1.5)
                s.screenshot(os.path.join(out, "tooltip.png"))
            # The same days as a temperature chart; the second page also shows the whole fortnight.
            days = "七日" if name == "page2-seven-days" else "十五日"
            s.click_node(s.control(program, f"按钮EX_{days}图表"))
            wait_until(lambda: s.control(program, f"图表EX_{days}气温"), 10, "the chart")
            settle()
            crop_window(s, window, os.path.join(out, name + "-chart.png"))
            if name == "page3-days-8-15":
                s.click_node(s.control(program, f"按钮EX_{days}全部"))
                settle()
                crop_window(s, window, os.path.join(out, "page3-fortnight-chart.png"))
                s.click_node(s.control(program, f"按钮EX_{days}全部"))
            s.click_node(s.control(program, f"按钮EX_{days}图表"))
            settle()
            s.click_node(s.control(program, "按钮EX5" if name == "page2-seven-days" else "按钮EX8"))
            settle()

        for button, name in (("按钮EX3", "page5-settings"), ("按钮EX4", "page6-about"), ("按钮EX6", "page7-city")):
            s.click_node(s.control(program, button))
            settle()
            crop_window(s, window, os.path.join(out, name + ".png"))

        # A message box: the refresh interval refuses "0".
        s.click_node(s.control(program, "按钮EX3"))
        settle()
        s.click_node(s.control(program, "编辑框EX3"))
        s.clear_focused_text()
        s.type_text("0")
        s.click_node(s.control(program, "按钮EX9"))
        settle()
        s.screenshot(os.path.join(out, "dialog-message.png"))
        key(s, "Return")
        settle()

        s.click_node(s.control(program, "按钮EX2"))
        settle()
        s.screenshot(os.path.join(out, "dialog-close-question.png"))
        key(s, "Escape")
    finally:
        s.stop_programs()
        s.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--dark", action="store_true")
    parser.add_argument("--scale", type=float, default=1)
    parser.add_argument("--build-dir", default=os.environ.get("NUBIVEX_BUILD", os.path.join(ROOT, "build")))
    args = parser.parse_args()
    build = os.path.abspath(args.build_dir)
    os.environ.setdefault("NUBIVEX_BIN", os.path.join(build, "bin", "nubivex"))
    os.environ.setdefault("NUBIVEX_FAKE_SERVICE", os.path.join(build, "bin", "nubivex-fake-service"))
    os.environ.setdefault("NUBIVEX_FIXTURES", os.path.join(ROOT, "tests", "fixtures"))
    harness.isolate_network()
    scale = int(args.scale) if args.scale == int(args.scale) else args.scale
    tour(os.path.abspath(args.out), args.dark, scale)


if __name__ == "__main__":
    main()
