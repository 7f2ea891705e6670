#!/usr/bin/python3
"""The tray icon where a StatusNotifier host shows it (the D-Bus protocol of KDE, GNOME's AppIndicator extension
and most Wayland panels). Such hosts send one activation for a click and never a double click, so there a
single click shows and hides the main window.

The host here is a small StatusNotifierWatcher on the test's private session bus (this file run with
--watcher); the clicks are the Activate calls a host makes on the program's StatusNotifierItem."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import E2ETestCase, free_port, wait_until  # noqa: E402

WATCHER = "org.kde.StatusNotifierWatcher"
WATCHER_XML = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>"""


def run_watcher(record):
    """A StatusNotifierWatcher with a host: writes "<sender> <service>" to `record` for each registered item."""
    from gi.repository import Gio, GLib

    items = []
    interface = Gio.DBusNodeInfo.new_for_xml(WATCHER_XML).interfaces[0]

    def method(connection, sender, path, iface, name, parameters, invocation):
        if name == "RegisterStatusNotifierItem":
            service = parameters.unpack()[0]
            items.append(service)
            with open(record, "a", encoding="utf-8") as f:
                f.write(f"{sender} {service}\n")
            connection.emit_signal(None, path, iface, "StatusNotifierItemRegistered", GLib.Variant("(s)", (service,)))
        invocation.return_value(None)

    def get_property(connection, sender, path, iface, name):
        return {
            "RegisteredStatusNotifierItems": GLib.Variant("as", items),
            "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
            "ProtocolVersion": GLib.Variant("i", 0),
        }[name]

    def on_bus(connection, _name):
        connection.register_object("/StatusNotifierWatcher", interface, method, get_property, None)

    def on_name(_connection, _name):
        open(record + ".ready", "w").close()

    Gio.bus_own_name(Gio.BusType.SESSION, WATCHER, Gio.BusNameOwnerFlags.NONE, on_bus, on_name, None)
    GLib.MainLoop().run()


class TrayStatusNotifier(E2ETestCase):
    REQUIRES = ((b"nubivex::alarms::TrayIcon", "the program does not use the alarms module's tray icon yet"),)

    def registered_items(self, record):
        if not os.path.exists(record):
            return []
        with open(record, encoding="utf-8") as f:
            return [line.split() for line in f if line.strip()]

    def activate(self, service, method="Activate"):
        s = self.session
        subprocess.run(["gdbus", "call", "--session", "--dest", service, "--object-path", "/StatusNotifierItem",
                        "--method", f"org.kde.StatusNotifierItem.{method}", "10", "10"],
                       env=s.env(), check=True, capture_output=True, timeout=10)

    def test_a_single_click_shows_and_hides_the_window(self):
        s = self.session
        record = os.path.join(s.tmp, "watcher-items.txt")
        s.start_other_client([harness.SYSTEM_PYTHON, os.path.abspath(__file__), "--watcher", record])
        wait_until(lambda: os.path.exists(record + ".ready"), 10, "the StatusNotifierWatcher on the session bus")

        program = s.start_program(s.install_program(free_port()))
        window = s.wait_window(timeout=20)
        sender, service = wait_until(lambda: self.registered_items(record), 20,
                                     "the program's tray icon to register with the watcher")[0]
        # Qt names the item by its own connection or by a service name of its own; either answers.
        target = service if not service.startswith("/") else sender

        self.activate(target)
        wait_until(lambda: s.windows() == [], 10, "a click to hide the window")
        self.assertEqual(len(self.registered_items(record)), 1, "the icon stays")
        self.activate(target)
        wait_until(lambda: s.windows() == [window], 10, "a second click to show the window again")
        self.assertTrue(program.running(), program.log())


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--watcher":
        run_watcher(sys.argv[2])
    else:
        harness.main()
