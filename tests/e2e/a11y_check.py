"""Reads the running program the way a screen reader does, through AT-SPI, and works it
from the keyboard: its controls must carry accessible names, the display's text must
follow a key pressed through the accessibility interface, and F1 must open the options
dialog, whose every control Tab reaches is named and read with its value. An ingot
value changed through the interface must price the next item picked.

Usage: a11y_check.py SECONDS  (the time allowed for the program to appear)
The data files are the supplied ones; keys are typed with xdotool on $DISPLAY.
"""

import re
import subprocess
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


def pump(seconds, done):
    """Delivers AT-SPI events until done() is true or time is up."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while not done() and time.monotonic() < end:
        if not context.iteration(False):
            time.sleep(0.01)
    return done()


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


def top_window(app, name):
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.name == name and window.childCount > 0:
            return window
    return None


def fresh(node):
    # What was read earlier may be served from the local cache; ask the program.
    node.clearCache()
    return node


def current_name(node):
    return fresh(node).name


def dialog_open(app):
    """The options dialog while it is shown; a hidden window is not in the tree."""
    dialog = top_window(fresh(app), "Options")
    return dialog if dialog and fresh(dialog).getState().contains(pyatspi.STATE_SHOWING) else None


def value(node):
    """What a screen reader reads after a control's name and role."""
    fresh(node)
    role = node.getRole()
    if role in (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON):
        return "checked" if node.getState().contains(pyatspi.STATE_CHECKED) else "not checked"
    if role == pyatspi.ROLE_COMBO_BOX:
        # A closed drop-down's value is its list's selected line.
        lines = [n for n in walk(node) if n.getRole() == pyatspi.ROLE_LIST_ITEM
                 and fresh(n).getState().contains(pyatspi.STATE_SELECTED)]
        return lines[0].name if len(lines) == 1 else None
    try:
        text = node.queryText()
    except NotImplementedError:
        return ""
    return text.getText(0, -1)


def do_action(node, name):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) == name:
            return action.doAction(i)
    fail(f"{node.name!r} offers no action {name!r}")
    return False


def type_key(key):
    subprocess.run(["xdotool", "key", key], check=True)


# Controls a user works; static texts, panels and pages are no controls, and the row of
# page tabs is read by the tab that is chosen.
CONTROL_ROLES = (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
                 pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT,
                 pyatspi.ROLE_PAGE_TAB)


def check_names(window, what):
    """Every control of the window is named, and no two share a name."""
    controls = [n for n in walk(window) if n.getRole() in CONTROL_ROLES]
    unnamed = [n.getRoleName() for n in controls if not n.name]
    if unnamed:
        fail(f"{what}: controls without an accessible name: {unnamed}")
    names = [n.name for n in controls]
    shared = sorted({name for name in names if names.count(name) > 1})
    if shared:
        fail(f"{what}: names shared by several controls: {shared}")
    return {n.name: n for n in controls}


def meaningless(name):
    """A name that tells a listener nothing: a glyph, a code name, a group's title."""
    return (len(re.sub(r"[^A-Za-z0-9]", "", name)) == 0
            or re.fullmatch(r"[a-z]+[A-Z0-9]\w*", name) is not None
            or name == "Ingot Values")


CHOICE_KEYS = {"Select the armour list": "Alt+A", "Select the shields list": "Alt+S",
               "Select the weapons list": "Alt+W", "Select High Quality multiplier": "Alt+H",
               "Select Medium Quality multiplier": "Alt+M",
               "Select Low Quality multiplier": "Alt+L"}


def check_main_window(window):
    buttons = check_names(window, "main window")
    # The hint names a key; a digit key, which has none, is named by its caption; the
    # decimal and fold keys by what they do.
    wanted = ["Divide", "Multiply", "Subtract", "Add", "Equals", "Reset Quillon",
              "Minimize", "Close Quillon", "7", "0", "Decimal point", "Fold", "Show options",
              "Items"]
    missing = [name for name in wanted if name not in buttons]
    if missing:
        fail(f"no control named {missing}; controls: {sorted(buttons)}")
    for glyph in ["/", "*", "=", "+", "-", "C", ".", "F"]:
        if glyph in buttons:
            fail(f"a key is named by its glyph {glyph!r}")
    if buttons["Items"].getRole() != pyatspi.ROLE_COMBO_BOX:
        fail(f"Items is a {buttons['Items'].getRoleName()}, not a combo box")
    # The kind and quality buttons tell the key that presses them.
    for name, key in CHOICE_KEYS.items():
        if name not in buttons:
            fail(f"no control named {name!r}")
        if buttons[name].description != key:
            fail(f"{name!r} is described as {buttons[name].description!r}, not {key!r}")
    return buttons


def check_calculator(window, buttons):
    displays = [n for n in walk(window) if n.name == "Display"]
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
    pump(1, lambda: False)  # until the program knows someone listens
    for name in ["7", "Multiply", "6", "Equals"]:
        do_action(buttons[name], "Press")
    pump(10, lambda: "42" in heard)
    pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
    if current_name(shown) != "42":
        fail(f"after 7 * 6 = the display reads {current_name(shown)!r}, not '42'")
    if "42" not in heard:
        fail(f"the display did not announce '42'; heard {heard}")

    # The fold key's name follows what it will do.
    fold = buttons["Fold"]
    do_action(fold, "Press")
    if not poll(5, lambda: current_name(fold) == "Unfold"):
        fail(f"after folding the fold key is named {current_name(fold)!r}, not 'Unfold'")
    do_action(fold, "Press")
    if not poll(5, lambda: current_name(fold) == "Fold"):
        fail(f"after unfolding the fold key is named {current_name(fold)!r}, not 'Fold'")
    return shown


class FocusReader:
    """Hears where the focus goes, as a screen reader does."""

    def __init__(self):
        self.heard = []
        pyatspi.Registry.registerEventListener(self.on_focus, "object:state-changed:focused")
        pump(1, lambda: False)  # until the program knows someone listens

    def on_focus(self, event):
        if event.detail1 == 1 and event.source is not None:
            self.heard.append(event.source)

    def press(self, key):
        """Types the key and returns the control the focus then rests on."""
        before = len(self.heard)
        type_key(key)
        if not pump(5, lambda: len(self.heard) > before):
            fail(f"no control took the focus after {key}")
        pump(0.2, lambda: False)  # one key may move the focus more than once
        return self.heard[-1]


# The focus cycle of each page, from OK, as (name, value); None: any value.
SETTINGS = {"Keep Quillon on top": "checked", "Show hints": "not checked",
            "Enable keyboard input": "checked", "Difficult items first": "checked"}
PAGES = {
    "Help": [("Help", ""), ("Help text", None)],
    "About": [("About", "")],
    "Ingots": [("Ingots", "")]
    + [(f"{kind}, {quality} Quality", number) for (kind, quality), number in zip(
        [(k, q) for k in ("Armour", "Shields", "Weapons") for q in ("High", "Medium", "Low")],
        ["18", "14", "10", "10", "8", "5", "14", "10", "6"])]
    + [("Restore Defaults, Ingots", "")],
    "Preferences": [("Preferences", "")] + list(SETTINGS.items())
    + [("Restore Defaults, Preferences", ""), ("Medium", "checked")],
}


def check_dialog(app, reader):
    """F1 opens the dialog on Help; Tab reads every control of every page; returns the
    field "Armour, Medium Quality" as it was heard. Ends with the focus on OK."""
    if dialog_open(app):
        fail("the options dialog is open before F1")
    focus = reader.press("F1")
    dialog = poll(5, lambda: dialog_open(app))
    if not dialog:
        fail("F1 did not open the options dialog")
    if focus.name != "Ok":
        fail(f"the dialog opened with the focus on {focus.name!r}, not on Ok")
    check_names(dialog, "options dialog")

    fields = {}
    for page in ["Help", "About", "Ingots", "Preferences"]:
        cycle = [("Ok", ""), ("Cancel", "")] + PAGES[page]
        heard = [(focus.name, value(focus))]
        for _ in range(30):
            focus = reader.press("Tab")
            if focus.name == "Ok":
                break
            heard.append((focus.name, value(focus)))
            fields[focus.name] = focus
        names = [name for name, _ in heard]
        if names != [name for name, _ in cycle]:
            fail(f"Tab on the {page} page reads {names}, not {[n for n, _ in cycle]}")
        for (name, read), (_, wanted) in zip(heard, cycle):
            if meaningless(name):
                fail(f"the {page} page has a control named {name!r}")
            if wanted is not None and read != wanted:
                fail(f"{name!r} on the {page} page reads {read!r}, not {wanted!r}")
        # On to the page tabs, and the next page.
        reader.press("Tab")
        focus = reader.press("Tab")
        if focus.name != page:
            fail(f"the page tabs read {focus.name!r} on the {page} page")
        reader.press("ctrl+Tab")
        for _ in range(30):
            focus = reader.press("Tab")
            if focus.name == "Ok":
                break
    return fields["Armour, Medium Quality"]


def main():
    limit = float(sys.argv[1])
    app = poll(limit, application)
    if app is None:
        desktop = pyatspi.Registry.getDesktop(0)
        names = [desktop.getChildAtIndex(i).name for i in range(desktop.childCount)]
        fail(f"no application named Quillon on the accessibility bus, only {names}")
    window = poll(limit, lambda: top_window(app, "Quillon"))
    if window is None:
        fail("the application shows no window named Quillon")

    buttons = check_main_window(window)
    shown = check_calculator(window, buttons)

    reader = FocusReader()
    field = check_dialog(app, reader)
    # A new value through the interface, as a screen reader's user may give it; then
    # Enter on OK.
    try:
        field.queryEditableText().setTextContents("12")
    except NotImplementedError:
        fail("the ingot field cannot be edited through the interface")
    if value(field) != "12":
        fail(f"the ingot field reads {value(field)!r} after it was set to '12'")
    type_key("Return")
    if not poll(5, lambda: not dialog_open(app)):
        fail("Enter did not close the options dialog")

    # A pick from the armour list at medium quality, as the program starts: the
    # keyboard's Down in the list.
    items = buttons["Items"]
    if not (value(items) or "").startswith("Armour"):
        fail(f"the item list reads {value(items)!r}, not its heading")
    if not fresh(buttons["Select Medium Quality multiplier"]).getState().contains(
            pyatspi.STATE_CHECKED):
        fail("medium quality is not chosen")
    # There is no window manager: the main window takes the keyboard back itself.
    focus = reader.press("Tab")
    if focus.name != "Items":
        fail(f"Tab in the main window reached {focus.name!r}, not the item list")
    reader.heard.clear()
    type_key("Down")
    picked = poll(5, lambda: "=" in (value(items) or "") and value(items))
    if not picked:
        fail(f"Down did not pick an item; the list reads {value(items)!r}")
    if current_name(items) != "Items":
        fail(f"after a pick the item list is named {current_name(items)!r}, not 'Items'")
    price = str(12 * int(picked.rsplit("=", 1)[1]))
    if not poll(5, lambda: current_name(shown) == price):
        fail(f"after picking {picked!r} the display reads {current_name(shown)!r}, not {price}")

    # The key the description names chooses, with the focus in the item list.
    type_key("alt+l")
    low = buttons["Select Low Quality multiplier"]
    if not poll(5, lambda: fresh(low).getState().contains(pyatspi.STATE_CHECKED)):
        fail("Alt+L did not choose low quality")

    # The options icon's press action opens the dialog as well.
    do_action(buttons["Show options"], "Press")
    dialog = poll(5, lambda: dialog_open(app))
    if not dialog:
        fail("the options icon's Press action did not open the dialog")
    do_action(check_names(dialog, "options dialog")["Cancel"], "Press")
    if not poll(5, lambda: not dialog_open(app)):
        fail("Cancel did not close the options dialog")
    print("accessibility checks passed")


main()
