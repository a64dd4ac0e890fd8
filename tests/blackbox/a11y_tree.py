#!/usr/bin/env python3
"""The program's windows as a screen reader reads them: its AT-SPI tree, walked with pyatspi.

    a11y_tree.py <program pid>

Checks the roles of the main window, the key function dialog and a message box, the names of
the controls, the keys of the keyboard picture and where the focus goes among them. Prints one
"FAIL:" line per failed check; the exit code is the number of failures (at most 100).
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

failures = 0


def fail(text):
    global failures
    failures += 1
    print("FAIL: " + text, flush=True)


def check(ok, text):
    if not ok:
        fail(text)
    return ok


def eventually(condition, seconds=30):
    """True once the condition holds; generous, since nothing is measured here."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            if condition():
                return True
        except GLib.GError:
            pass
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass
        time.sleep(0.1)
    return bool(condition())


def children(node):
    """The children there are: one that goes away while asked for is None."""
    return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


def walk(node):
    yield node
    for child in children(node):
        yield from walk(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def describe(node):
    return "%s %r (%r)" % (node.getRoleName(), node.name, node.description)


def application(pid):
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.get_process_id() == pid:
            return app
    return None


def window(app, role, name=None):
    for node in children(app):
        if node.getRole() == role and showing(node) and (name is None or node.name == name):
            return node
    return None


def find(root, role, name=None):
    for node in walk(root):
        if node.getRole() == role and showing(node) and (name is None or node.name == name):
            return node
    return None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click", "activate"):
            return action.doAction(i)
    fail("%s has no press action" % describe(node))
    return False


# Controls that a user operates: each must have a name.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_TEXT, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LIST,
    pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SCROLL_BAR,
}


def check_all_named(root, what):
    """A name with a letter or a digit ("…" says nothing); a key of the keyboard picture may
    be a sign (its name in the keymap)."""
    for node in walk(root):
        if node.getRole() in CONTROL_ROLES and showing(node):
            key = node.parent is not None and node.parent.name == "Keyboard"
            check(node.name.strip() and (key or any(c.isalnum() for c in node.name)),
                  "%s: a %s without a name" % (what, describe(node)))


def check_main_window(app):
    main = window(app, pyatspi.ROLE_FRAME, "vhidkey")
    if not check(main is not None, "the main window is not a frame: %s" %
                 [describe(n) for n in children(app)]):
        # The other checks still tell what they find in the window that is there.
        main = next((n for n in children(app) if showing(n)), None)
        if main is None:
            return None
    for name in ("Lighting effect", "Mode"):
        check(find(main, pyatspi.ROLE_COMBO_BOX, name) is not None,
              "no drop-down list named %r: %s" % (name, [
                  describe(n) for n in walk(main) if n.getRole() == pyatspi.ROLE_COMBO_BOX]))
    check_sliders(main, "at start")
    check_side_light(main)
    # The picture buttons and "…" say what they do (their tips), not the text beside them.
    for name in ("Profile menu", "More", "Minimise", "Close"):
        check(find(main, pyatspi.ROLE_PUSH_BUTTON, name) is not None,
              "no button says %r: %s" % (name, [describe(n) for n in walk(main)
                                                if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]))
    check_all_named(main, "main window")
    return main


def check_side_light(main):
    """The side light's mode is named by its label, its card's title the description; its
    slider's label reads "Speed" for the first modes, "Brightness" for the last ones."""
    side = find(main, pyatspi.ROLE_COMBO_BOX, "Mode")
    if side is None:
        return
    check(side.description == "Side light", "the side light mode says %r" % side.description)
    for key in ("End", "Home"):
        side.queryComponent().grabFocus()
        eventually(lambda: side.getState().contains(pyatspi.STATE_FOCUSED))
        before = label_before(slider_of(main)).name
        subprocess.run(["xdotool", "key", key], check=False)
        check(eventually(lambda: label_before(slider_of(main)).name != before),
              "%s on the side light mode left its slider's label at %r" % (key, before))
        check_sliders(main, "after " + key)


def label_before(node):
    index = node.getIndexInParent()
    return node.parent.getChildAtIndex(index - 1) if index > 0 else None


def slider_of(main):
    """The side light's slider: the last slider of the window."""
    return [n for n in walk(main) if n.getRole() == pyatspi.ROLE_SLIDER and showing(n)][-1]


def check_sliders(main, when):
    """Each slider is named as the label before it reads ("Speed" or "Brightness")."""
    for slider in (n for n in walk(main) if n.getRole() == pyatspi.ROLE_SLIDER and showing(n)):
        label = label_before(slider)
        check(label is not None and label.getRole() == pyatspi.ROLE_LABEL and
              label.name in ("Speed", "Brightness") and slider.name == label.name, "%s: a slider %s after the label %s" % (
                  when, describe(slider), describe(label) if label else None))


def keyboard_picture(main):
    for node in walk(main):
        if node.name == "Keyboard" and node.getState().contains(pyatspi.STATE_FOCUSABLE):
            return node
    fail("no keyboard picture: %s" % [
        describe(n) for n in walk(main) if "Keyboard" in (n.name, n.description)])
    return None


def check_keys(picture):
    keys = children(picture)
    if not check(keys, "the keyboard picture shows no keys: %s" % describe(picture)):
        return
    names = [k.name for k in keys]
    check(len(keys) > 80 and all(names), "the keys are named %s" % names[:20])
    check(any(n.startswith("Esc") for n in names) and "F2" in names,
          "the keys do not carry the keymap's names: %s" % names[:20])
    assigned = [n for n in names if n.startswith("F1") and "Group 0" in n]
    check(assigned, "the assigned F1 does not say its function: %s" % [
        n for n in names if n.startswith("F1")])


focus_events = []


def on_focus(event):
    if event.detail1 == 1:
        focus_events.append(event.source)


def check_key_focus(picture):
    """Arrow keys move the accessible focus from key to key, as a Focus event on the key."""
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    picture.queryComponent().grabFocus()
    # Events flow once the program has heard of the listener: the picture's own focus first.
    check(eventually(lambda: picture.getState().contains(pyatspi.STATE_FOCUSED) and
                     focus_events), "the keyboard picture does not take the focus")
    for step, keysym in (("Right", "Right"), ("Right again", "Right"), ("Down", "Down")):
        before = len(focus_events)
        subprocess.run(["xdotool", "key", keysym], check=False)
        moved = eventually(lambda: any(e.getRole() == pyatspi.ROLE_PUSH_BUTTON and
                                       e.parent.name == "Keyboard"
                                       for e in focus_events[before:]))
        focused = [k.name for k in children(picture)
                   if k.getState().contains(pyatspi.STATE_FOCUSED)]
        check(moved and len(focused) == 1,
              "%s: no focus event on a key (events %s, focused %s)" % (
                  step, [describe(e) for e in focus_events[before:]], focused))
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")


def key_dialog(app):
    return window(app, pyatspi.ROLE_DIALOG, "Key function")


def open_key_dialog(app, how, opener):
    """The key function dialog that `opener` opens, as a dialog; None (failed) otherwise."""
    opener()
    if check(eventually(lambda: key_dialog(app) is not None),
             "%s: the key function dialog is not a dialog: %s" % (
                 how, [describe(n) for n in children(app) if showing(n)])):
        return key_dialog(app)
    # The other checks still tell what they find in the window that is there.
    return next((n for n in children(app) if showing(n) and n.name == "Key function"), None)


def close_key_dialog(app, dialog):
    cancel = find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Cancel")
    if check(cancel is not None, "the key function dialog has no Cancel"):
        press(cancel)
        check(eventually(lambda: not showing(dialog)),
              "Cancel did not close the key function dialog")


def check_page_tabs(dialog):
    tabs = find(dialog, pyatspi.ROLE_PAGE_TAB_LIST)
    names = [t.name for t in children(tabs) if t.getRole() == pyatspi.ROLE_PAGE_TAB] if tabs else []
    expected = ["Macro", "Single key", "Media key", "Function key"]
    check(names == expected,
          "the key function dialog's pages are tabs %s, not %s" % (names, expected))


def enter_on_picture(picture):
    picture.queryComponent().grabFocus()
    eventually(lambda: picture.getState().contains(pyatspi.STATE_FOCUSED))
    subprocess.run(["xdotool", "key", "Return"], check=False)


def check_key_dialog(app, picture):
    """Enter on the key the keyboard is on, and a key's press action, open the key function
    dialog."""
    dialog = open_key_dialog(app, "Enter", lambda: enter_on_picture(picture))
    if dialog is None:
        return
    check_page_tabs(dialog)
    check_all_named(dialog, "key function dialog")
    close_key_dialog(app, dialog)
    f2 = [k for k in children(picture) if k.name == "F2"]
    if check(f2, "no key F2 to press"):
        dialog = open_key_dialog(app, "F2's press action", lambda: press(f2[0]))
        if dialog is not None:
            close_key_dialog(app, dialog)


QUESTION = "All settings will be restored, are you sure you want to continue?"


def check_message_box(app, main):
    reset = find(main, pyatspi.ROLE_PUSH_BUTTON, "Restore factory settings")
    if not check(reset is not None, "no \"Restore factory settings\" button"):
        return
    press(reset)
    alert = None

    def shown():
        nonlocal alert
        alert = window(app, pyatspi.ROLE_ALERT)
        return alert is not None

    if not check(eventually(shown), "the factory reset question is not an alert: %s" % [
            describe(n) for n in children(app) if showing(n)]):
        return
    check(QUESTION in (alert.name + " " + alert.description),
          "the alert does not read its question: %s" % describe(alert))
    check_all_named(alert, "message box")
    cancel = find(alert, pyatspi.ROLE_PUSH_BUTTON, "Cancel")
    if check(cancel is not None, "the message box has no Cancel"):
        press(cancel)
        check(eventually(lambda: window(app, pyatspi.ROLE_ALERT) is None),
              "Cancel did not close the message box")


def main():
    pid = int(sys.argv[1])
    app = None

    def found():
        nonlocal app
        app = application(pid)
        return app is not None and any(showing(n) for n in children(app))

    if not check(eventually(found), "the program is not on the accessibility bus"):
        return failures
    main_window = check_main_window(app)
    if main_window is None:
        return failures
    picture = keyboard_picture(main_window)
    if picture is not None:
        check_keys(picture)
        check_key_focus(picture)
        check_key_dialog(app, picture)
    check_message_box(app, main_window)
    return failures


if __name__ == "__main__":
    sys.exit(min(main(), 100))
