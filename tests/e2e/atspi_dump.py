#!/usr/bin/python3
"""Prints the accessibility tree of one running program as JSON, the way a screen reader sees it.

Usage: atspi_dump.py PID [NAME]

Runs in its own process on purpose: libatspi binds to the D-Bus session it finds at its first call and
never lets go, so a test process that starts a fresh session per test asks a new helper each time.
The application is picked by its process id (or, failing that, by NAME). Output: one JSON object
{"found": bool, "apps": [names seen], "nodes": [...]} where each node carries its depth, role, name,
description, states, its extents on the screen (x, y, w, h) where the object has a component, and its
text where it has a text interface. Below the top-level windows, objects that are not showing are listed
but their children are not.
"""
import json
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

MAX_NODES = 5000


def states_of(obj):
    try:
        state_set = obj.get_state_set()
    except Exception:  # the object went away while we looked at it
        return []
    names = []
    for state in state_set.get_states():
        names.append(state.value_nick)
    return names


def extents_of(obj):
    try:
        rect = obj.get_extents(Atspi.CoordType.SCREEN)
    except Exception:
        return None
    return [rect.x, rect.y, rect.width, rect.height]


def text_of(obj):
    try:
        text = obj.get_text_iface()
        if text is None:
            return None
        return text.get_text(0, -1)
    except Exception:
        return None


def walk(obj, depth, out):
    if obj is None or len(out) >= MAX_NODES:
        return
    try:
        role = obj.get_role_name()
        name = obj.get_name() or ""
        description = obj.get_description() or ""
        count = obj.get_child_count()
    except Exception:
        return
    states = states_of(obj)
    out.append({
        "depth": depth,
        "role": role,
        "name": name,
        "description": description,
        "states": states,
        "extents": extents_of(obj),
        "text": text_of(obj),
    })
    # What is not on the screen (the pages behind the current one) is not walked: a screen reader would
    # not read it either, and it halves the time of one reading.
    if depth >= 2 and "showing" not in states:
        return
    for i in range(count):
        try:
            child = obj.get_child_at_index(i)
        except Exception:
            continue
        walk(child, depth + 1, out)


def main():
    pid = int(sys.argv[1])
    wanted_name = sys.argv[2] if len(sys.argv) > 2 else None
    Atspi.set_timeout(4000, 4000)
    desktop = Atspi.get_desktop(0)
    apps = []
    target = None
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is None:
            continue
        try:
            name = app.get_name()
            app_pid = app.get_process_id()
        except Exception:
            continue
        apps.append(name)
        if app_pid == pid:
            target = app
        elif target is None and wanted_name and name == wanted_name and pid <= 0:
            target = app
    nodes = []
    if target is not None:
        walk(target, 0, nodes)
    json.dump({"found": target is not None, "apps": apps, "nodes": nodes}, sys.stdout, ensure_ascii=False)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
