#!/usr/bin/python3
"""The window program as a screen reader sees it, over the AT-SPI accessibility bus.

Usage: atspi_tree_test.py WINDOW_PROGRAM

Starts its own Xvfb, session bus and accessibility bus, starts the program on them, and
walks the accessible tree with pyatspi: the name, role and states of every control, the
caption that labels each field, the slider values, and a toggle before and after a press;
a number of the recipe editor turned with Alt+Up from the keyboard and told to the bus; an
overview strip moved with the Right arrow, its new part told to the bus and announced;
then the same for the Shape window, opened through its menu item; the help window's name
and its page; and the window class against the desktop entry's StartupWMClass.
Everything it started is stopped again, also on failure or timeout.

Exit status: 0 passed, 1 failed, 77 skipped because the display or a bus could not start
(a missing pyatspi is a failure: it is in the project's test package list).
"""

import os
import select
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
WHOLE_RUN_S = 150  # the CTest limit is longer, so cleanup still runs on a hang


class Skip(Exception):
    pass


class Failed(Exception):
    pass


class Processes:
    """What this test started, each in its own process group, stopped in reverse order."""

    def __init__(self):
        self.started = []

    def start(self, args, **kwargs):
        proc = subprocess.Popen(args, start_new_session=True, **kwargs)
        self.started.append(proc)
        return proc

    def stop_all(self):
        for proc in reversed(self.started):
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                proc.wait(timeout=5)
            # Helpers a daemon started in its group (the accessibility bus's own
            # dbus-daemon and registry) go with it.
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass


def read_line(fd, timeout_s):
    """One line from a pipe, or None when nothing came in time."""
    data = b""
    deadline = time.monotonic() + timeout_s
    while not data.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            return None
        chunk = os.read(fd, 1)
        if not chunk:
            return None
        data += chunk
    return data.decode().strip()


def start_display(procs, home):
    """An Xvfb of our own. The number is drawn from a range others seldom use (the usual
    :0, :1 and :99 are taken by desktops and other test runs), and drawn again when it is
    busy."""
    import random

    for attempt in range(8):
        number = random.randrange(200, 900)
        read_end, write_end = os.pipe()
        log = open(os.path.join(home, "xvfb-%d.log" % number), "wb")
        try:
            # -noreset: an X server resets when its last client leaves, and the bus launcher
            # is a client that leaves; a program connecting during the reset is refused.
            server = procs.start(["Xvfb", ":%d" % number, "-displayfd", str(write_end), "-screen", "0",
                                  "1024x768x24", "-nolisten", "tcp", "-noreset"],
                                 pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=log)
        except FileNotFoundError:
            raise Skip("Xvfb is not installed")
        finally:
            os.close(write_end)
            log.close()
        ready = read_line(read_end, 15)
        os.close(read_end)
        if ready and server.poll() is None:
            return ":" + ready, server, log.name
    raise Skip("Xvfb did not start on any display tried")


def start_session_bus(procs, env):
    try:
        bus = procs.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    except FileNotFoundError:
        raise Skip("dbus-daemon is not installed")
    address = read_line(bus.stdout.fileno(), 15)
    if not address:
        raise Skip("the session bus did not start")
    return address


def start_accessibility_bus(procs, env):
    launcher = "/usr/libexec/at-spi-bus-launcher"
    if not os.path.exists(launcher):
        raise Skip("at-spi-bus-launcher is not installed")
    procs.start([launcher, "--launch-immediately"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    from gi.repository import Gio, GLib

    bus = Gio.DBusConnection.new_for_address_sync(
        env["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        try:
            reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                  GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 2000, None)
            if reply.unpack()[0]:
                return
        except GLib.Error:
            pass
        time.sleep(0.2)
    raise Skip("the accessibility bus did not start")


# ---- the tree ----


def states(acc):
    import pyatspi

    return {pyatspi.stateToString(s) for s in acc.getState().getStates()}


def walk(acc, found):
    found.append(acc)
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            walk(child, found)


def in_menu_or_list(acc):
    """Menu items and the style list's items: named by their texts, not controls of the panel."""
    a = acc
    while a is not None:
        if a.getRoleName() in ("menu bar", "popup menu", "list"):
            return True
        a = a.parent
    return False


def labels_of(acc):
    import pyatspi

    names = []
    for relation in acc.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def wait_for(what, condition, timeout_s=10):
    deadline = time.monotonic() + timeout_s
    while True:
        try:
            if condition():
                return
        except Failed:
            raise
        except Exception:  # the tree changes under a walk while the program works
            pass
        if time.monotonic() > deadline:
            raise Failed("timed out waiting for " + what)
        time.sleep(0.1)


NOTES = ["A", "A sharp", "B", "C", "C sharp", "D", "D sharp", "E", "F", "F sharp", "G", "G sharp"]

# The span bars give the time across the view in milliseconds: at 44100/s the view's 379
# pixels are 1000 / 44100 * 379 = 8.5941 ms at span 6 (a frame a pixel), a sixth of that at
# span 1 (1.4324 ms) and twelve times it at span 17 (103.129 ms).
SPAN_MS = 1000.0 / 44100.0 * 379.0
SPAN_VALUES = (SPAN_MS, SPAN_MS / 6, SPAN_MS * 12)

# role, name, states it must have, states it must not have, (value, minimum, maximum) or the
# text it shows or None, the name of the caption that labels it or None. "checked" absent
# from both sets means not checked. A caption carries its control's full name, which is what
# a screen reader says for the control. The on/off switches and the notes are check boxes;
# the generator buttons are push buttons whose on state (the current generator) is checked.
CONTROLS = [
    ("slider", "Single span in milliseconds", {"enabled", "focusable"}, set(), SPAN_VALUES,
     "Single span in milliseconds"),
    ("scroll bar", "Single view start in seconds", {"enabled", "focusable"}, set(), (0.0, 0.0, 0.0),
     "Single view start in seconds"),
    # The overview strips say which part of the buffer their view shows; nothing yet.
    ("slider", "Single overview", {"enabled", "focusable"}, set(), "empty", None),
    ("check box", "Single Loop", {"enabled", "focusable"}, {"checked"}, None, None),
    ("push button", "Single Play", {"focusable"}, {"enabled"}, None, None),
    ("push button", "Single Stop", {"enabled", "focusable"}, set(), None, None),
    ("push button", "Reset", {"enabled", "focusable"}, set(), None, None),
    ("slider", "Composite span in milliseconds", {"enabled", "focusable"}, set(), SPAN_VALUES,
     "Composite span in milliseconds"),
    ("scroll bar", "Composite view start in seconds", {"enabled", "focusable"}, set(), (0.0, 0.0, 0.0),
     "Composite view start in seconds"),
    ("slider", "Composite overview", {"enabled", "focusable"}, set(), "empty", None),
    ("check box", "Composite Loop", {"enabled", "focusable"}, {"checked"}, None, None),
    ("push button", "Composite Play", {"focusable"}, {"enabled"}, None, None),
    ("push button", "Composite Stop", {"enabled", "focusable"}, set(), None, None),
    ("push button", "Composite Clear", {"enabled", "focusable"}, set(), None, None),
    ("text", "Frequency in hertz", {"enabled", "editable", "focusable"}, set(), None, "Frequency in hertz"),
    ("push button", "Build Waveform", {"enabled", "focusable"}, {"checked"}, None, None),
    # Named by its own name, its chosen style as its text.
    ("combo box", "Style", {"enabled", "focusable"}, set(), "sine", "Style"),
    ("slider", "Duration in seconds", {"enabled", "focusable"}, set(), (1.0, 0.1, 10.0), "Duration in seconds"),
    ("slider", "Amplitude in percent", {"enabled", "focusable"}, set(), (20, 0, 100), "Amplitude in percent"),
    ("text", "FreqStop, sweep end frequency in hertz", {"focusable"}, {"enabled"}, None,
     "FreqStop, sweep end frequency in hertz"),
    ("check box", "Sweep Off", {"enabled", "focusable"}, {"checked"}, None, None),
    ("check box", "Fade In", {"enabled", "focusable"}, {"checked"}, None, None),
    ("check box", "Fade Out", {"enabled", "focusable"}, {"checked"}, None, None),
    ("check box", "Smooth Off", {"enabled", "focusable"}, {"checked"}, None, None),
    ("check box", "Capture Off", {"enabled", "focusable"}, {"checked"}, None, None),
] + [("check box", "Note " + n, {"enabled", "focusable"}, {"checked"}, None, None) for n in NOTES] + [
    ("push button", "Build Chord", {"enabled", "focusable"}, {"checked"}, None, None),
    ("text", "DTMF keys to send", {"enabled", "editable", "focusable"}, set(), None, None),
    ("push button", "DTMF Send", {"enabled", "focusable"}, {"checked"}, None, None),
    ("spin button", "DTMF tone length in seconds", {"enabled", "focusable"}, set(), (0.1, 0.1, 1.0), None),
    ("text", "Recipe", {"enabled", "editable", "focusable"}, set(), None, "Recipe"),
    ("push button", "Build Recipe", {"enabled", "focusable"}, set(), None, None),
    ("push button", "Erase Recipe", {"enabled", "focusable"}, set(), None, None),
] + [("push button", op, {"enabled", "focusable"}, set(), None, None)
     for op in ("Add", "Append", "Mult", "Mirror", "+3dB", "-3dB")]

# The Shape window, opened by its Options menu item: the same columns; a field's value is
# the text it shows.
SHAPE_CONTROLS = [
    ("text", "Attack, seconds", {"enabled", "editable", "focusable"}, set(), "0", "Attack, seconds"),
    ("text", "Decay, seconds", {"enabled", "editable", "focusable"}, set(), "0", "Decay, seconds"),
    ("text", "Release, seconds", {"enabled", "editable", "focusable"}, set(), "0", "Release, seconds"),
    ("slider", "Sustain, percent", {"enabled", "focusable"}, set(), (100, 0, 100), "Sustain, percent"),
    ("text", "Vibrato depth, cents", {"enabled", "editable", "focusable"}, set(), "0", "Vibrato depth, cents"),
    ("text", "Vibrato rate, hertz", {"enabled", "editable", "focusable"}, set(), "6", "Vibrato rate, hertz"),
    ("text", "Pitch step time, seconds", {"enabled", "editable", "focusable"}, set(), "0.1",
     "Pitch step time, seconds"),
    ("slider", "Pitch step, semitones", {"enabled", "focusable"}, set(), (0, -24, 24), "Pitch step, semitones"),
    ("slider", "Duty, percent", {"enabled", "focusable"}, set(), (50, 1, 99), "Duty, percent"),
    ("push button", "Flat shape", {"enabled", "focusable"}, {"checked"}, None, None),
]

# Buttons whose "Toggle" action turns them on and off.
TOGGLES = {"Single Loop", "Composite Loop", "Build Waveform", "Sweep Off", "Fade In", "Fade Out", "Smooth Off",
           "Capture Off", "Build Chord", "DTMF Send"} | {"Note " + n for n in NOTES}


def close(a, b):
    # The times are worked out in 32-bit floats.
    return abs(a - b) < 1e-5 * max(1.0, abs(b))


def check_tree(frame, problems):
    check_controls(frame, CONTROLS, problems)


def check_controls(frame, controls, problems):
    everything = []
    walk(frame, everything)
    panel = [a for a in everything if not in_menu_or_list(a)]
    by_name = {}
    for acc in panel:
        by_name.setdefault(acc.name, []).append(acc)

    # Every control the keyboard reaches has a name, and no two share one.
    focusable = [a for a in panel if "focusable" in states(a)]
    for acc in focusable:
        if not acc.name:
            problems.append("a %s without a name" % acc.getRoleName())
    names = [a.name for a in focusable]
    for name in sorted(set(n for n in names if names.count(n) > 1)):
        problems.append("%d controls named %r" % (names.count(name), name))

    for role, name, must, must_not, value, caption in controls:
        matches = [a for a in by_name.get(name, []) if a.getRoleName() == role]
        if len(matches) != 1:
            problems.append("%d %s named %r" % (len(matches), role, name))
            continue
        acc = matches[0]
        have = states(acc)
        for s in sorted(must - have):
            problems.append("%r is not %s" % (name, s))
        for s in sorted(must_not & have):
            problems.append("%r is %s" % (name, s))
        if isinstance(value, str):
            text = acc.queryText()
            shown = text.getText(0, text.characterCount)
            if shown != value:
                problems.append("%r shows %r, not %r" % (name, shown, value))
        elif value is not None:
            v = acc.queryValue()
            got = (v.currentValue, v.minimumValue, v.maximumValue)
            if not all(close(g, e) for g, e in zip(got, value)):
                problems.append("%r has value, minimum, maximum %r, not %r" % (name, got, value))
        if caption is not None and caption not in labels_of(acc):
            problems.append("%r is labelled by %r, not %r" % (name, labels_of(acc), caption))
        if name in TOGGLES:
            action = acc.queryAction()
            if action.getName(0) != "Toggle":
                problems.append("%r offers %r, not Toggle" % (name, action.getName(0)))
    return by_name


def find_one(frame, role, name):
    everything = []
    walk(frame, everything)
    found = [a for a in everything if a.getRoleName() == role and a.name == name and not in_menu_or_list(a)]
    if len(found) != 1:
        raise Failed("%d %s named %r" % (len(found), role, name))
    return found[0]


def press(acc):
    action = acc.queryAction()
    action.doAction(0)


def check_toggles(frame, problems):
    sweep = find_one(frame, "check box", "Sweep Off")
    freq_stop = find_one(frame, "text", "FreqStop, sweep end frequency in hertz")
    press(sweep)
    # The same control now shows and says "Sweep On", checked; FreqStop takes input.
    wait_for("Sweep On", lambda: sweep.name == "Sweep On" and "checked" in states(sweep))
    wait_for("FreqStop enabled", lambda: "enabled" in states(freq_stop))
    press(sweep)
    wait_for("Sweep Off again", lambda: sweep.name == "Sweep Off" and "checked" not in states(sweep))
    wait_for("FreqStop disabled", lambda: "enabled" not in states(freq_stop))

    loop = find_one(frame, "check box", "Single Loop")
    press(loop)
    wait_for("Single Loop checked", lambda: "checked" in states(loop))
    if loop.name != "Single Loop":
        problems.append("the Single Loop button is named %r once on" % loop.name)

    note = find_one(frame, "check box", "Note A")
    press(note)
    wait_for("Note A checked", lambda: "checked" in states(note))
    press(note)
    wait_for("Note A not checked again", lambda: "checked" not in states(note))


def check_style_list(frame, problems):
    """The Style list's items are its children, the chosen one selected."""
    style = find_one(frame, "combo box", "Style")
    items = [style.getChildAtIndex(i) for i in range(style.childCount)]
    names = [item.name for item in items]
    if names != ["sine", "saw", "BuzzSaw", "square", "triangle", "chunosta", "organ", "noise", "guidedNoise"]:
        problems.append("the Style list holds %r" % names)
    chosen = [item.name for item in items if "selected" in states(item)]
    if chosen != ["sine"]:
        problems.append("the Style list's selected items are %r, not ['sine']" % chosen)


def check_span_setting(frame, problems):
    """A span set in milliseconds by assistive technology lands on the nearest span, and
    the label beside the bar shows it: 20 ms is nearest span 7, 2 x 8.5941 = 17.188 ms."""
    span = find_one(frame, "slider", "Single span in milliseconds")
    span.queryValue().currentValue = 20.0
    wait_for("span 17.188 ms", lambda: close(span.queryValue().currentValue, SPAN_MS * 2))
    wait_for("the span label 17.18 mS", lambda: find_one(frame, "label", "17.18 mS") is not None)
    span.queryValue().currentValue = SPAN_MS


def check_slider_setting(frame, problems):
    amplitude = find_one(frame, "slider", "Amplitude in percent")
    amplitude.queryValue().currentValue = 60
    wait_for("amplitude 60", lambda: close(amplitude.queryValue().currentValue, 60))
    # The label beside it says the same.
    wait_for("the amplitude label 60", lambda: find_one(frame, "label", "60") is not None)
    duration = find_one(frame, "slider", "Duration in seconds")
    duration.queryValue().currentValue = 2.5
    wait_for("duration 2.5", lambda: close(duration.queryValue().currentValue, 2.5))
    wait_for("the duration label 2.5", lambda: find_one(frame, "label", "2.5") is not None)


# Keys of Xvfb's keyboard map (evdev): the left Alt and the Up and Right arrows.
KEYCODE_ALT_L = 64
KEYCODE_UP = 111
KEYCODE_RIGHT = 114


def check_overview(frame, problems):
    """The Single overview strip says which part of the 1 s tone its view shows (the recipe
    built before left the panel's defaults). Given the keyboard, a Right arrow moves the view
    half a span (4.297 ms): the bus is told of a new value and a new text, and the new part
    appears as a notification, which a screen reader reads aloud."""
    import pyatspi
    from gi.repository import GLib

    strip = find_one(frame, "slider", "Single overview")
    text = strip.queryText()
    press(find_one(frame, "push button", "Build Waveform"))
    try:
        wait_for("the strip telling the tone's length",
                 lambda: text.getText(0, -1) == "0.0000 to 0.0086 of 1.0000 seconds")
    except Failed:
        raise Failed("the strip says %r, not '0.0000 to 0.0086 of 1.0000 seconds'" % text.getText(0, -1))
    strip.queryComponent().grabFocus()
    wait_for("the strip focused", lambda: "focused" in states(strip))
    heard = []
    notices = []

    def hear(event):
        if event.source == strip:
            heard.append(event.type)

    def shown(event):
        if event.detail1 and event.source.getRoleName() == "notification":
            notices.append(event.source.name)

    def pump():
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    kinds = ("object:property-change:accessible-value", "object:text-changed")
    for kind in kinds:
        pyatspi.Registry.registerEventListener(hear, kind)
    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    try:
        # The program learns of new listeners over the bus: give it a moment before the key.
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            pump()
            time.sleep(0.05)
        pyatspi.Registry.generateKeyboardEvent(KEYCODE_RIGHT, None, pyatspi.KEY_PRESSRELEASE)
        moved = "0.0043 to 0.0129 of 1.0000 seconds"
        wait_for("the strip telling the moved part", lambda: text.getText(0, -1) == moved)

        def told():
            pump()
            return (any(k.startswith("object:property-change:accessible-value") for k in heard)
                    and any(k.startswith("object:text-changed") for k in heard) and moved in notices)

        wait_for("the move told to the bus and announced", told)
    finally:
        for kind in kinds:
            pyatspi.Registry.deregisterEventListener(hear, kind)
        pyatspi.Registry.deregisterEventListener(shown, "object:state-changed:showing")


def check_recipe_turn(frame, problems):
    """Alt+Up from the keyboard on the frequency of a recipe in the editor moves it up a
    semitone, and the bus is told the number that took the old one's place, once: what a
    screen reader says."""
    import pyatspi
    from gi.repository import GLib

    editor = find_one(frame, "text", "Recipe")
    editor.queryEditableText().setTextContents("Frequency 440")
    text = editor.queryText()
    wait_for("the recipe in the editor", lambda: text.getText(0, -1) == "Frequency 440")
    # A click into it, as a user gives it the keyboard; the pointer stays there, so the keys
    # reach its window on a display without a window manager.
    extents = editor.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + extents.width // 2, extents.y + extents.height // 2, "b1c")
    wait_for("the editor focused", lambda: "focused" in states(editor))
    text.setCaretOffset(13)
    inserted = []
    notices = []

    def heard(event):
        if event.source == editor:
            inserted.append(str(event.any_data))

    # The new number alone is not read aloud by a screen reader; a notification that appears
    # with the keyword and the number is.
    def shown(event):
        if event.detail1 and event.source.getRoleName() == "notification":
            notices.append(event.source.name)

    pyatspi.Registry.registerEventListener(heard, "object:text-changed:insert")
    pyatspi.Registry.registerEventListener(shown, "object:state-changed:showing")
    try:
        # The program learns of new listeners over the bus: give it a moment before the key.
        context = GLib.MainContext.default()
        deadline = time.monotonic() + 1.0
        while time.monotonic() < deadline:
            while context.iteration(False):
                pass
            time.sleep(0.05)
        pyatspi.Registry.generateKeyboardEvent(KEYCODE_ALT_L, None, pyatspi.KEY_PRESS)
        pyatspi.Registry.generateKeyboardEvent(KEYCODE_UP, None, pyatspi.KEY_PRESSRELEASE)
        pyatspi.Registry.generateKeyboardEvent(KEYCODE_ALT_L, None, pyatspi.KEY_RELEASE)

        def told():
            context = GLib.MainContext.default()
            while context.iteration(False):
                pass
            return "466" in inserted and "Frequency 466" in notices

        wait_for("Frequency 466 in the editor", lambda: text.getText(0, -1) == "Frequency 466")
        wait_for("the new number told to the bus and announced", told)
        # Once, and the number alone: not the whole text again.
        time.sleep(0.5)
        told()
        if inserted != ["466"]:
            problems.append("the bus was told of text inserted %r, not ['466']" % inserted)
        if notices != ["Frequency 466"]:
            problems.append("notifications %r appeared, not ['Frequency 466']" % notices)
    finally:
        pyatspi.Registry.deregisterEventListener(heard, "object:text-changed:insert")
        pyatspi.Registry.deregisterEventListener(shown, "object:state-changed:showing")


def check_shape_window(frame, problems):
    """Options > Shape... pressed through its menu item opens the Shape window, whose
    controls are named, labelled and valued like the main window's, and whose sliders take
    a value set by assistive technology."""
    everything = []
    walk(frame, everything)
    items = [a for a in everything if a.getRoleName() == "menu item" and a.name == "Shape..."]
    if len(items) != 1:
        raise Failed("%d menu items named 'Shape...'" % len(items))
    press(items[0])
    application = frame.parent
    windows = []

    def shape_window_is_there():
        windows[:] = [application.getChildAtIndex(i) for i in range(application.childCount)]
        windows[:] = [w for w in windows if w is not None and w.name == "Wobbletone Shape" and w.childCount]
        return len(windows) == 1

    wait_for("the Shape window on the accessibility bus", shape_window_is_there)
    window = windows[0]
    check_controls(window, SHAPE_CONTROLS, problems)
    duty = find_one(window, "slider", "Duty, percent")
    duty.queryValue().currentValue = 30
    wait_for("duty 30", lambda: close(duty.queryValue().currentValue, 30))
    wait_for("the duty label 30", lambda: find_one(window, "label", "30") is not None)


def check_help_window(frame, problems):
    """Help > Help... (named without its key, which is in the key column) opens a window
    named by its title that holds the page as a named document whose text can be read."""
    everything = []
    walk(frame, everything)
    items = [a for a in everything if a.getRoleName() == "menu item" and a.name.startswith("Help.")]
    if [a.name for a in items] != ["Help..."]:
        raise Failed("the help items are named %r, not ['Help...']" % [a.name for a in items])
    press(items[0])
    application = frame.parent
    windows = []

    def help_window_is_there():
        windows[:] = [application.getChildAtIndex(i) for i in range(application.childCount)]
        windows[:] = [w for w in windows if w is not None and w.name == "Wobbletone Help" and w.childCount]
        return len(windows) == 1

    wait_for("the help window on the accessibility bus", help_window_is_there)
    window = windows[0]
    if window.getRoleName() != "frame":
        problems.append("the help window is a %r, not a frame" % window.getRoleName())
    inside = []
    walk(window, inside)
    documents = [a for a in inside if a.getRoleName() in ("document frame", "document")]
    if len(documents) != 1:
        problems.append("the help window holds %d documents: %r" % (
            len(documents), [(a.getRoleName(), a.name) for a in inside]))
        return
    page = documents[0]
    if page.name != "Wobbletone Help":
        problems.append("the help page is named %r" % page.name)
    text = page.queryText()
    if "Wobbletone" not in text.getText(0, min(text.characterCount, 2000)):
        problems.append("the help page's text does not say Wobbletone")
    nameless = [a.getRoleName() for a in inside if not a.name and a.getRoleName() in ("filler", "label")]
    if nameless:
        problems.append("nameless parts in the help window: %r" % nameless)


def check_window_class(env, problems):
    """The window's class is the desktop entry's StartupWMClass, so a desktop matches the
    window to its launcher."""
    entry = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources", "wobbletone.desktop")
    with open(entry) as f:
        wanted = [line.split("=", 1)[1].strip() for line in f if line.startswith("StartupWMClass=")]
    if len(wanted) != 1:
        problems.append("the desktop entry has %d StartupWMClass lines" % len(wanted))
        return
    try:
        said = subprocess.run(["xprop", "-name", "Wobbletone 2.00", "WM_CLASS"], env=env, capture_output=True,
                              text=True, timeout=20).stdout
    except FileNotFoundError:
        problems.append("xprop is not installed (x11-utils)")
        return
    # WM_CLASS(STRING) = "wobbletone-window", "Wobbletone": the instance, then the class.
    classes = [part.strip().strip('"') for part in said.split("=", 1)[-1].split(",")]
    if len(classes) != 2 or classes[1] != wanted[0]:
        problems.append("the window's WM_CLASS is %r, the desktop entry says %r" % (said.strip(), wanted[0]))


def run(program):
    procs = Processes()
    home = tempfile.mkdtemp(prefix="wobble-atspi-")
    os.chmod(home, 0o700)
    try:
        env = {k: v for k, v in os.environ.items() if not k.startswith(("QT_", "DBUS_", "AT_SPI", "WAYLAND"))}
        env.update(HOME=home, XDG_RUNTIME_DIR=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), NO_AT_BRIDGE="0")
        env["DISPLAY"], display_server, display_log = start_display(procs, home)
        env["DBUS_SESSION_BUS_ADDRESS"] = start_session_bus(procs, env)
        start_accessibility_bus(procs, env)

        app_env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", SDL_AUDIODRIVER="dummy")
        app_log = os.path.join(home, "program.log")
        with open(app_log, "wb") as log:
            app = procs.start([program], env=app_env, stdout=log, stderr=subprocess.STDOUT)

        # pyatspi connects when imported, to the buses named in the environment.
        os.environ.update({k: env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "HOME", "XDG_RUNTIME_DIR")})
        import pyatspi

        pyatspi.setTimeout(10000, 30000)
        desktop = pyatspi.Registry.getDesktop(0)
        frames = []

        def window_is_there():
            if display_server.poll() is not None:
                raise Failed("Xvfb ended with status %d" % display_server.returncode)
            if app.poll() is not None:
                with open(app_log, errors="replace") as log:
                    said = log.read()[-2000:]
                with open(display_log, errors="replace") as log:
                    said += "\nXvfb said:\n" + log.read()[-2000:]
                raise Failed("the program ended with status %d, saying:\n%s" % (app.returncode, said))
            for i in range(desktop.childCount):
                application = desktop.getChildAtIndex(i)
                if application is not None and application.name == "Wobbletone":
                    for j in range(application.childCount):
                        frame = application.getChildAtIndex(j)
                        if frame.getRoleName() == "frame" and frame.name == "Wobbletone 2.00" and frame.childCount:
                            frames.append(frame)
                            return True
            return False

        wait_for("the main window on the accessibility bus", window_is_there, timeout_s=40)
        frame = frames[0]
        problems = []
        for check in (check_tree, check_toggles, check_style_list, check_span_setting, check_slider_setting,
                      check_recipe_turn, check_overview, check_shape_window, check_help_window):
            try:
                check(frame, problems)
            except Failed as failure:  # the later checks still run
                problems.append(str(failure))
        check_window_class(env, problems)
        if app.poll() is not None:
            problems.append("the program ended with status %d" % app.returncode)
        return problems
    finally:
        procs.stop_all()
        subprocess.run(["rm", "-rf", "--", home], check=False)


def on_alarm(signum, frame):
    raise Failed("no result after %d s" % WHOLE_RUN_S)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    signal.signal(signal.SIGALRM, on_alarm)
    signal.alarm(WHOLE_RUN_S)
    try:
        problems = run(os.path.abspath(sys.argv[1]))
    except Skip as skip:
        print("SKIPPED: " + str(skip))
        return SKIP
    except Failed as failure:
        print("FAILED: " + str(failure))
        return 1
    for problem in problems:
        print("FAILED: " + problem)
    if not problems:
        print("passed: every control named, labelled and in the right state; toggles, sliders and the recipe's "
              "numbers answer")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
