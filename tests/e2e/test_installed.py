#!/usr/bin/python3
"""The installed program: `cmake --install` into a DESTDIR tree with the prefix /usr, started the way the menu
entry starts it, with a HOME of the test's own. Its folder is read-only, as /usr/bin is."""
import configparser
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, read_ini, scaled, wait_until  # noqa: E402

SWITCH = "滑动按钮EX_开机自动运行"
# The one alarm of tests/fixtures/service/data/dingzhi/101010100.html.
ALARM_TITLE = "北京市气象台发布大风蓝色预警[IV级/一般]"


def read_desktop_entry(path):
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as f:
        entry.read_file(f)
    return entry["Desktop Entry"]


class Installed(E2ETestCase):
    def install_tree(self):
        """`cmake --install` of the build under test into <tmp>/root, prefix /usr; returns the tree's root."""
        s = self.session
        build = os.environ.get("NUBIVEX_BUILD_DIR", "")
        if not os.path.isfile(os.path.join(build, "cmake_install.cmake")):
            raise harness.HarnessError(f"no build tree to install from: {build or 'NUBIVEX_BUILD_DIR unset'}")
        root = os.path.join(s.tmp, "root")
        r = subprocess.run([os.environ.get("NUBIVEX_CMAKE", "cmake"), "--install", build, "--prefix", "/usr"],
                           env=dict(os.environ, DESTDIR=root), capture_output=True, text=True,
                           timeout=scaled(120))
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        return root

    def make_folder_read_only(self, folder):
        os.chmod(folder, 0o555)
        self._read_only = folder
        if os.access(folder, os.W_OK):  # root passes permission bits: a read-only mount, as for /usr
            self.session.make_read_only(folder)
        self.assertFalse(os.access(folder, os.W_OK), "the installed program's folder is read-only")

    def tearDown(self):
        folder = getattr(self, "_read_only", None)
        try:
            super().tearDown()
        finally:
            # The session removes its folder; a folder left without write permission would stay behind.
            if folder and os.path.isdir(folder):
                os.chmod(folder, 0o755)
                shutil.rmtree(self.session.tmp, ignore_errors=True)

    def answer_message(self, program, text):
        """Reads the untitled message box ("信息："), checks its text and presses its button."""
        s = self.session
        box = wait_until(lambda: s.top_levels(program).get("信息："), 10, f"the message {text!r}")
        self.assertIn(text, [n["name"] for n in box if n["role"] == "label"])
        s.click_node(next(n for n in box if n["role"] == "push button"))
        wait_until(lambda: "信息：" not in s.top_levels(program), 10, "the message to close")

    def test_installed_tree_runs_with_settings_in_the_user_folder_and_starts_with_the_system(self):
        s = self.session
        app_id = os.environ["NUBIVEX_APP_ID"]
        port = s.start_service()
        root = self.install_tree()
        bindir = os.path.join(root, "usr", "bin")
        share = os.path.join(root, "usr", "share")
        self.assertEqual(sorted(os.listdir(bindir)), ["nubivex", "nubivex-cli"], "the two programs, nothing else")

        # The menu entry names a command; on a PATH with the installed folder it is the installed program.
        menu = read_desktop_entry(os.path.join(share, "applications", f"{app_id}.desktop"))
        path = f"{bindir}:{os.environ.get('PATH', '/usr/bin:/bin')}"
        exe = shutil.which(menu["Exec"], path=path)
        self.assertEqual(exe, os.path.join(bindir, "nubivex"))
        self.assertTrue(os.path.isfile(os.path.join(share, "icons", "hicolor", "scalable", "apps",
                                                    f"{menu['Icon']}.svg")), "the menu entry's icon is installed")
        self.make_folder_read_only(bindir)

        # A user whose settings file names the test's weather service and nothing else.
        user_folder = os.path.join(s.config_home, "nubivex")
        os.makedirs(user_folder)
        settings = os.path.join(user_folder, "NubivexConfig.ini")
        host = f"127.0.0.1:{port}"
        with open(settings, "w", encoding="utf-8") as f:
            f.write(f"[service]\nDataHost={host}\nWebHost={host}\nSearchHost={host}\n")

        # The installed tree's share folder comes first, as a desktop session lists the prefix it installed into.
        program = s.start_program(exe, PATH=path, XDG_DATA_DIRS=f"{share}:/usr/local/share:/usr/share")
        window = s.wait_window(timeout=20)
        wait_until(lambda: s.read_labels(program, ["标签EX_城市名称"])["标签EX_城市名称"] == "北京", 30,
                   "the main page with the data of the service named in the user's settings file")
        wait_until(lambda: {"Exit", "AlaDin"} <= set(read_ini(settings).get("set", {})), 10,
                   "the start-up keys in the user's settings file")
        self.assertEqual(read_ini(settings)["set"], {"Exit": "3", "AlaDin": "4"})
        self.assertEqual(sorted(os.listdir(bindir)), ["nubivex", "nubivex-cli"], "nothing written beside it")
        self.assertEqual(os.listdir(user_folder), ["NubivexConfig.ini"])
        # The window carries an icon, and its class is the one the menu entry names, so a desktop matches the
        # window to the entry.
        props = subprocess.run(["xprop", "-id", str(window), "WM_CLASS", "_NET_WM_ICON"], env=s.env(),
                               capture_output=True, text=True, timeout=10).stdout
        self.assertIn(f'WM_CLASS(STRING) = "nubivex", "{menu["StartupWMClass"]}"\n', props)
        self.assertIn("_NET_WM_ICON(CARDINAL) = \tIcon (", props[:200])

        # --version and --help answer without a display while the installed copy runs, and leave it and its
        # settings file alone.
        before = open(settings, "rb").read()
        quiet = {k: v for k, v in s.env().items() if k != "DISPLAY"}
        version = subprocess.run([exe, "--version"], env=quiet, capture_output=True, text=True, timeout=scaled(10))
        self.assertEqual((version.returncode, version.stdout), (0, f"Nubivex {os.environ['NUBIVEX_VERSION']}\n"),
                         version.stderr)
        usage = subprocess.run([exe, "--help"], env=quiet, capture_output=True, text=True, timeout=scaled(10))
        self.assertEqual(usage.returncode, 0, usage.stderr)
        self.assertTrue(usage.stdout.startswith("Usage: nubivex "), usage.stdout)
        self.assertEqual(open(settings, "rb").read(), before)
        self.assertEqual(len(s.windows()), 1)
        self.assertTrue(program.running(), program.log())

        # Start with the system: the entry starts the installed program, with the menu entry's icon and comment.
        s.click_node(s.control(program, "按钮EX3"))
        wait_until(lambda: s.control(program, SWITCH), 10, "the settings page")
        s.click_node(s.control(program, SWITCH))
        self.answer_message(program, "设置成功")
        autostart = read_desktop_entry(os.path.join(s.config_home, "autostart", "Nubivex.desktop"))
        self.assertEqual(autostart["Exec"].strip('"'), os.path.realpath(exe), "starts the installed program")
        self.assertEqual(autostart["Icon"], menu["Icon"])
        self.assertEqual(autostart["Comment"], menu["Comment"])
        self.assertEqual(autostart["Comment[zh_CN]"], menu["Comment[zh_CN]"])

        # Everything the program wrote is in the user's folders: no settings file anywhere in the tree.
        written = [os.path.join(d, f) for d, _dirs, files in os.walk(root) for f in files if f.endswith(".ini")]
        self.assertEqual(written, [])

    def test_installed_program_opens_its_sound_module_for_an_alarm(self):
        s = self.session
        port = s.start_service()
        root = self.install_tree()
        bindir = os.path.join(root, "usr", "bin")
        modules = [os.path.join(d, f) for d, _dirs, files in os.walk(os.path.join(root, "usr", "lib"))
                   for f in files]
        self.assertEqual([os.path.relpath(m, root) for m in modules],
                         [f"usr/{os.environ['NUBIVEX_INSTALL_MODULEDIR']}/nubivex-sound.so"],
                         "the sound module in the program's folder under the architecture's library folder")
        self.make_folder_read_only(bindir)

        # The recorded Beijing alarm pops up with its sound on; the first sound opens the module.
        user_folder = os.path.join(s.config_home, "nubivex")
        os.makedirs(user_folder)
        host = f"127.0.0.1:{port}"
        with open(os.path.join(user_folder, "NubivexConfig.ini"), "w", encoding="utf-8") as f:
            f.write(f"[service]\nDataHost={host}\nWebHost={host}\nSearchHost={host}\n[set]\nAutoAla=1\nAlasd=1\n")
        program = s.start_program(os.path.join(bindir, "nubivex"))
        s.wait_window(timeout=20)
        s.wait_window(title=ALARM_TITLE, timeout=30)
        wait_until(lambda: modules[0] in harness.mapped_files(program.pid), 10, "the installed sound module to load")
        self.assertNotIn("alert sound", program.log())
        self.assertTrue(program.running(), program.log())


if __name__ == "__main__":
    harness.main()
