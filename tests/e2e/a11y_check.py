"""Reads the running program the way a screen reader does, through AT-SPI: its
controls must carry accessible names, and the display's text must follow a key
pressed through the accessibility interface.

Usage: a11y_check.py SECONDS  (the time allowed for the program to appear)
"""

import sys
import time

import pyatspi
from gi.repository import GLib


def fail(message):
    print(f"FAIL: {message}", file=sys.stderr)
    sys.exit(1)


def poll(seconds, probe):
    """Calls probe every 0.1 s until it returns something true, or time is up."""
    end = time.monotonic() + seconds
    while True:
        found = probe()
        if found or time.monotonic() > end:
            return found
        time.sleep(0.1)


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Quillon":
            return app
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def main_window(app):
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.name == "Quillon" and window.childCount > 0:
            return window
    return None


def current_name(node):
    # A name read earlier may be served from the local cache; ask the program.
    node.clearCache()
    return node.name


def main():
    limit = float(sys.argv[1])
    app = poll(limit, application)
    if app is None:
        desktop = pyatspi.Registry.getDesktop(0)
        names = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)]
        fail(f"no application named Quillon on the accessibility bus, only {names}")
    window = poll(limit, lambda: main_window(app))
    if window is None:
        fail("the application shows no window named Quillon")

    nodes = list(walk(window))
    buttons = {n.name: n for n in nodes if n.getRole() == pyatspi.ROLE_PUSH_BUTTON}
    # The hint names a key; a digit key, which has none, is named by its caption.
    wanted = ["Divide", "Multiply", "Subtract", "Add", "Equals", "Reset Quillon",
              "Minimize", "Close Quillon", "7", "0"]
    missing = [name for name in wanted if name not in buttons]
    if missing:
        fail(f"no push button named {missing}; buttons: {sorted(buttons)}")
    for glyph in ["/", "*", "=", "+", "-", "C"]:
        if glyph in buttons:
            fail(f"a key is named by its glyph {glyph!r}, not by its hint")
    unnamed = [n.getRoleName() for n in nodes
               if n.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON,
                                  pyatspi.ROLE_COMBO_BOX) and not n.name]
    if unnamed:
        fail(f"controls without an accessible name: {unnamed}")

    displays = [n for n in nodes if n.name == "Display"]
    if len(displays) != 1:
        fail(f"expected one control named Display, found {len(displays)}")
    labels = [n for n in walk(displays[0]) if n.getRole() == pyatspi.ROLE_LABEL]
    if len(labels) != 1:
        fail(f"expected the display to hold one text, found {len(labels)}")
    shown = labels[0]
    if current_name(shown) != "0":
        fail(f"the display reads {current_name(shown)!r} at start, not '0'")

    # Work the calculator through the interface alone, 7 * 6 =, and listen for the
    # display announcing its new text.
    heard = []

    def on_name(event):
        if event.source is not None and event.source.getRole() == pyatspi.ROLE_LABEL:
            heard.append(current_name(event.source))

    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")

    refused = []

    def press_keys():
        for name in ["7", "Multiply", "6", "Equals"]:
            action = buttons[name].queryAction()
            if action.nActions < 1 or not action.doAction(0):
                refused.append(name)
                pyatspi.Registry.stop()
                break
        return False

    end = time.monotonic() + 10

    def until_heard():
        if "42" in heard or time.monotonic() > end:
            pyatspi.Registry.stop()
            return False
        return True

    GLib.idle_add(press_keys)
    GLib.timeout_add(100, until_heard)
    pyatspi.Registry.start()
    if refused:
        fail(f"the {refused[0]} key offers no action")
    if current_name(shown) != "42":
        fail(f"after 7 * 6 = the display reads {current_name(shown)!r}, not '42'")
    if "42" not in heard:
        fail(f"the display did not announce '42'; heard {heard}")
    print("accessibility checks passed")


main()
