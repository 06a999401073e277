"""Drives the real window on an X server of its own (run.sh), in a D-Bus
session of its own.

  drive.py <program> <screenshot.png> plain    no window manager: start with
      Qt's own options on the command line (which must change nothing), find,
      place and size, focus at start, press, an error box, keyboard use
  drive.py <program> <screenshot.png> framed   under a window manager that
      draws frames, in French: the outer size, the boxes' French context
      menu, the French separator, the error box's window-manager hints
  drive.py <program> <screenshot.png> scaled   under the window manager at
      twice the scale: the window stays on the 1280 x 1024 screen
"""
import os
import subprocess
import sys
import threading
import time

CAPTION = "Calcul de l'Angle de deux plans"
EXPECTED = "126.788833558909"
SCREEN = (1280, 1024)
# The designed place and outer size of the window.
DESIGNED = (383, 264, 655, 487)
# The button's centre, in the window's own pixels.
CALCUL = (551 + 45, 325 + 25)


def xdotool(*args, timeout=20):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True,
                          timeout=timeout).stdout.strip()


def find_window(deadline):
    while time.time() < deadline:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^" + CAPTION + "$"],
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.1)
    raise SystemExit("the window '%s' did not appear" % CAPTION)


def find_box(name, deadline):
    """A box, by its accessible name, as a screen reader finds it."""
    import pyatspi

    def walk(node, depth=0):
        if node is None or depth > 20:
            return None
        try:
            if node.name == name and node.getRole() == pyatspi.ROLE_TEXT:
                return node
            for child in node:
                found = walk(child, depth + 1)
                if found is not None:
                    return found
        except Exception:  # a node that went away while we looked
            return None
        return None

    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            found = walk(app)
            if found is not None:
                return found
        time.sleep(0.2)
    raise SystemExit("no accessible text named %r was found over AT-SPI" % name)


def find_label(text, deadline):
    """A label or read-only text of the program showing exactly `text`."""
    import pyatspi

    def walk(node, depth=0):
        if node is None or depth > 20:
            return None
        try:
            if node.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT) and \
                    text in (node.name, _text_of(node)):
                return node.name or _text_of(node)
            for child in node:
                found = walk(child, depth + 1)
                if found is not None:
                    return found
        except Exception:
            return None
        return None

    while time.time() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            found = walk(app) if app is not None else None
            if found is not None:
                return found
        time.sleep(0.2)
    raise SystemExit("no label %r was found over AT-SPI" % text)


def _text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return None


def read_text(box):
    text = box.queryText()
    return text.getText(0, text.characterCount)


def client_geometry(wid):
    """The client area's place on the screen and its size. (xdotool's
    getwindowgeometry counts the client's place inside a window manager's
    frame twice; xwininfo reports the place on the screen.)"""
    out = subprocess.run(["xwininfo", "-id", wid], capture_output=True, text=True,
                         check=True).stdout
    values = {}
    for line in out.splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return tuple(int(values[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y",
                                          "Width", "Height"))


def frame_extents(wid):
    """Left, right, top, bottom of the frame a window manager drew, or zeros."""
    out = subprocess.run(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"], capture_output=True,
                         text=True).stdout
    if "=" not in out:
        return (0, 0, 0, 0)
    return tuple(int(v) for v in out.split("=", 1)[1].split(","))


def outer_geometry(wid):
    x, y, w, h = client_geometry(wid)
    left, right, top, bottom = frame_extents(wid)
    return (x - left, y - top, w + left + right, h + top + bottom)


def wait_for(condition, deadline, what):
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise SystemExit("timed out waiting for " + what)


def motif_hints(wid):
    """The functions and decorations the window asks the window manager for."""
    out = subprocess.run(["xprop", "-id", wid, "_MOTIF_WM_HINTS"], capture_output=True,
                         text=True).stdout
    values = [int(v, 0) for v in out.split("=", 1)[1].split(",")]
    return values[1], values[2]


def allowed_actions(wid):
    out = subprocess.run(["xprop", "-id", wid, "_NET_WM_ALLOWED_ACTIONS"], capture_output=True,
                         text=True).stdout
    return out.split("=", 1)[1] if "=" in out else ""


def find_all(role, deadline, accept=lambda node: True):
    """Every node of that role that `accept` takes, once some exist."""
    import pyatspi
    found = []

    def walk(node, depth=0):
        if node is None or depth > 25:
            return
        try:
            if node.getRole() == role and accept(node):
                found.append(node)
            for child in node:
                walk(child, depth + 1)
        except Exception:
            return

    while time.time() < deadline:
        found.clear()
        for app in pyatspi.Registry.getDesktop(0):
            walk(app)
        if found:
            return found
        time.sleep(0.2)
    return found


def popups(pid):
    """The program's popups on the screen (its context menu): the X windows of
    its process that are mapped and that no window manager frames."""
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", ""],
                           capture_output=True, text=True).stdout.split()
    return [w for w in found if "Override Redirect State: yes" in subprocess.run(
        ["xwininfo", "-id", w], capture_output=True, text=True).stdout]


def context_menu_items(wid, pid, where):
    """The items of the context menu that a right click at `where` (window
    pixels) opens, without their shortcuts; the menu is left open."""
    import pyatspi
    from gi.repository import GLib
    names = []
    failed = []

    def on_focus(event):
        try:
            if event.detail1 == 1 and event.source.getRole() == pyatspi.ROLE_MENU_ITEM:
                names[:] = [item.name.split("\t")[0] for item in event.source.parent if item.name]
                pyatspi.Registry.stop()
        except Exception:
            pass

    def open_menu():
        # Down once the menu is on the screen: before, it would go to the box.
        try:
            xdotool("mousemove", "--window", wid, str(where[0]), str(where[1]), "click", "3")
            wait_for(lambda: popups(pid), time.time() + 10, "the context menu to open")
            xdotool("key", "Down")
        except BaseException as e:  # SystemExit from wait_for too
            failed.append(e)

    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    opener = threading.Thread(target=open_menu)
    opener.start()
    timeout = GLib.timeout_add(10000, lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    GLib.source_remove(timeout)
    pyatspi.Registry.deregisterEventListener(on_focus, "object:state-changed:focused")
    opener.join(timeout=20)
    if failed:
        raise SystemExit(str(failed[0]))
    return names


def start(program, args, shot):
    log = open(shot + ".log", "w")
    # A cross-built program starts through the build's emulator (its words
    # joined by '|' in DIEDRE_EMULATOR).
    emulator = [w for w in os.environ.get("DIEDRE_EMULATOR", "").split("|") if w]
    return subprocess.Popen([*emulator, program, *args], stdin=subprocess.DEVNULL,
                            stdout=log, stderr=log)


def stop(proc):
    proc.terminate()
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        proc.kill()


def framed(program, shot):
    """Under openbox, in French."""
    import pyatspi
    proc = start(program, [], shot)
    try:
        deadline = time.time() + 30
        wid = find_window(deadline)
        # The frame is known once the window is mapped; the client area is
        # then set to what the frame leaves of the outer size.
        wait_for(lambda: frame_extents(wid) != (0, 0, 0, 0), deadline, "the window's frame")
        wait_for(lambda: outer_geometry(wid) == DESIGNED, time.time() + 5,
                 "the outer size %r (it is %r, frame %r)" % (DESIGNED, outer_geometry(wid),
                                                             frame_extents(wid)))
        print("outer:", outer_geometry(wid), "client:", client_geometry(wid),
              "frame:", frame_extents(wid))

        # The boxes' context menu is French. A popup menu is not among the
        # application's windows for a screen reader: it is reached from the
        # item that takes the focus when Down is pressed in it.
        xa = find_box("x du point a", deadline)
        names = context_menu_items(wid, proc.pid, (315 + 25, 30 + 12))
        print("context menu:", names)
        for french in ("Annuler", "Rétablir", "Couper", "Copier", "Coller", "Supprimer",
                       "Tout sélectionner"):
            assert french in names, "%r is not in the context menu %r" % (french, names)
        subprocess.run(["import", "-window", "root", shot], check=True, timeout=30)
        print("screenshot:", shot)
        xdotool("key", "Escape")
        wait_for(lambda: not popups(proc.pid), deadline, "Escape to close the context menu")

        # The French decimal separator.
        box = find_box("Angle dièdre", deadline)
        xdotool("mousemove", "--window", wid, str(CALCUL[0]), str(CALCUL[1]))
        xdotool("click", "1")
        french = EXPECTED.replace(".", ",")
        wait_for(lambda: read_text(box) == french, deadline, "the angle " + french)
        print("ed_Angl:", read_text(box))

        # The error box asks for neither a minimise nor a maximise box, and
        # the window manager offers no maximising.
        xdotool("mousemove", "--window", wid, str(315 + 25), str(30 + 12))
        xdotool("click", "1")
        xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        wait_for(lambda: read_text(xa) == "", deadline, "ed_xa to be emptied")
        xdotool("mousemove", "--window", wid, str(CALCUL[0]), str(CALCUL[1]))
        xdotool("click", "1")
        found = []

        def error_box():
            found[:] = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^diedre$"],
                                      capture_output=True, text=True).stdout.split()
            return bool(found)
        wait_for(error_box, deadline, "the error box")
        box_id = found[0]
        functions, decorations = motif_hints(box_id)
        print("error box: functions 0x%x, decorations 0x%x, allowed: %s"
              % (functions, decorations, allowed_actions(box_id).strip()))
        # Motif hints: functions ALL 0x01, MINIMIZE 0x08, MAXIMIZE 0x10, CLOSE 0x20;
        # decorations ALL 0x01, MINIMIZE 0x20, MAXIMIZE 0x40.
        assert not functions & (0x01 | 0x08 | 0x10), "the box may be minimised or maximised"
        assert not decorations & (0x01 | 0x20 | 0x40), "the box asks for min/max boxes"
        assert functions & 0x20, "the box has no close function"
        assert "MAXIMIZE" not in allowed_actions(box_id), "the window manager offers to maximise"
        subprocess.run(["import", "-window", "root", shot.replace(".png", "-error.png")],
                       check=True, timeout=30)
        xdotool("windowfocus", "--sync", box_id)
        xdotool("key", "Return")
        wait_for(lambda: not error_box(), deadline, "the error box to close")
        assert read_text(box) == french, "the result changed after an error"
        assert proc.poll() is None, "the program ended by itself"
    finally:
        stop(proc)
    print("ok")


def scaled(program, shot):
    """Under openbox at twice the scale: 1310 x 974 screen pixels at the
    designed place would run off the 1280 x 1024 screen."""
    import pyatspi
    proc = start(program, [], shot)
    try:
        deadline = time.time() + 30
        wid = find_window(deadline)
        wait_for(lambda: frame_extents(wid) != (0, 0, 0, 0), deadline, "the window's frame")

        def on_screen():
            x, y, w, h = outer_geometry(wid)
            return x >= 0 and y >= 0 and x + w <= SCREEN[0] and y + h <= SCREEN[1]
        wait_for(on_screen, time.time() + 5, "the window on the screen (it is at %r)"
                 % (outer_geometry(wid),))
        x, y, w, h = outer_geometry(wid)
        print("outer:", (x, y, w, h), "client:", client_geometry(wid))
        # As large as the screen lets it be: the whole width, 487 x 2 high,
        # within a pixel of ours: the frame's 25 screen pixels are an odd
        # number, and the client area grows by whole pixels of ours, 2 of
        # the screen's.
        assert w >= SCREEN[0] - 4 and abs(h - 974) <= 2, (w, h)
        # Calcul is reached from the keyboard and scrolled into view.
        xdotool("windowfocus", "--sync", wid)
        xa = find_box("x du point a", deadline)
        wait_for(lambda: xa.getState().contains(pyatspi.STATE_FOCUSED), deadline, "the focus in ed_xa")
        xdotool("key", "shift+Tab", "space")
        box = find_box("Angle dièdre", deadline)
        wait_for(lambda: read_text(box) == EXPECTED, deadline, "the angle from Calcul")
        subprocess.run(["import", "-window", "root", shot], check=True, timeout=30)
        print("screenshot:", shot)
    finally:
        stop(proc)
    print("ok")


def plain(program, shot):
    # Qt's own options on the command line change nothing: not the caption
    # (-qwindowtitle), not the layout's direction (-reverse).
    proc = start(program, ["-qwindowtitle", "X", "-reverse"], shot)
    try:
        deadline = time.time() + 30
        wid = find_window(deadline)
        name = xdotool("getwindowname", wid)
        assert name == CAPTION, name
        # No frame: the client area is the designed size, at the designed place.
        wait_for(lambda: client_geometry(wid) == DESIGNED, time.time() + 5,
                 "the window at %r (it is at %r)" % (DESIGNED, client_geometry(wid)))
        print("client:", client_geometry(wid))

        box = find_box("Angle dièdre", deadline)
        before = read_text(box)
        assert before == "", "the result box is not empty at start: %r" % before

        # The window gets the keyboard focus, as a window manager gives it
        # (there is none here): the focus is in "x du point a", its text
        # selected.
        import pyatspi
        xdotool("windowfocus", "--sync", wid)
        xa = find_box("x du point a", deadline)
        while time.time() < deadline and not xa.getState().contains(pyatspi.STATE_FOCUSED):
            time.sleep(0.1)
        assert xa.getState().contains(pyatspi.STATE_FOCUSED), "the focus is not in x du point a"
        text = xa.queryText()
        assert text.getNSelections() == 1 and text.getSelection(0) == (0, 2), \
            "the start-up text of x du point a is not selected"
        print("focus at start: x du point a, '20' selected")

        # A real click: pointer motion and button events through the X server.
        xdotool("mousemove", "--window", wid, str(CALCUL[0]), str(CALCUL[1]))
        xdotool("click", "1")
        result = ""
        while time.time() < deadline:
            result = read_text(box)
            if result:
                break
            time.sleep(0.1)
        print("ed_Angl:", result)
        assert result == EXPECTED, "expected %s, read %r" % (EXPECTED, result)


        # An empty box: a real error box, with the application title, that
        # Enter closes; the result stays.
        xa_x, xa_y = 315 + 25, 30 + 12
        xdotool("mousemove", "--window", wid, str(xa_x), str(xa_y))
        xdotool("click", "1")
        xdotool("key", "--clearmodifiers", "ctrl+a", "BackSpace")
        while time.time() < deadline and read_text(xa) != "":
            time.sleep(0.1)
        assert read_text(xa) == "", "ed_xa was not emptied: %r" % read_text(xa)
        xdotool("mousemove", "--window", wid, str(CALCUL[0]), str(CALCUL[1]))
        xdotool("click", "1")
        error_box = None
        while time.time() < deadline and error_box is None:
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^diedre$"],
                                   capture_output=True, text=True).stdout.split()
            error_box = found[0] if found else None
            time.sleep(0.1)
        assert error_box is not None, "no error box titled 'diedre' appeared"
        message = find_label("'' n'est pas une valeur flottante correcte.", deadline)
        print("error box:", message)
        xdotool("windowfocus", "--sync", error_box)
        xdotool("key", "Return")
        while time.time() < deadline and subprocess.run(
                ["xdotool", "search", "--onlyvisible", "--name", "^diedre$"],
                capture_output=True, text=True).stdout.split():
            time.sleep(0.1)
        assert read_text(box) == EXPECTED, "the result changed after an error"
        # Back to the start-up value, and once more.
        xdotool("mousemove", "--window", wid, str(xa_x), str(xa_y))
        xdotool("click", "1")
        xdotool("type", "20")
        # Up and Down move the caret as Left and Right do.
        wait_for(lambda: read_text(xa) == "20" and xa.queryText().caretOffset == 2, deadline,
                 "'20' typed in ed_xa")
        for key, caret in (("Up", 1), ("Up", 0), ("Up", 0), ("Down", 1)):
            xdotool("key", key)
            wait_for(lambda: xa.queryText().caretOffset == caret, time.time() + 5,
                     "the caret at %d after %s (it is at %d)" % (caret, key,
                                                                xa.queryText().caretOffset))
        print("Up and Down move the caret")
        assert read_text(xa) == "20"
        # The user overwrites the result box, then Tab goes to Calcul and
        # Space runs it from the keyboard.
        xdotool("mousemove", "--window", wid, str(453 + 35), str(226 + 12))
        xdotool("click", "1")
        xdotool("key", "--clearmodifiers", "ctrl+a")
        xdotool("type", "rien")
        while time.time() < deadline and read_text(box) != "rien":
            time.sleep(0.1)
        assert read_text(box) == "rien", read_text(box)
        xdotool("key", "Tab", "space")
        while time.time() < deadline and read_text(box) != EXPECTED:
            time.sleep(0.1)
        assert read_text(box) == EXPECTED, "Space on Calcul gave %r" % read_text(box)
        assert read_text(xa) == "20"

        # Left to right: the text of a box starts at its left edge.
        extents = xa.queryText().getCharacterExtents(0, pyatspi.WINDOW_COORDS)
        box_extents = xa.queryComponent().getExtents(pyatspi.WINDOW_COORDS)
        assert extents[0] - box_extents.x < box_extents.width // 2, \
            "the text of x du point a is not at its left: %r in %r" % (extents, box_extents)

        # The window as drawn: the program answered the questions above (the
        # result read, the extents) from its event loop after it had painted
        # the result, which the change of text had queued before them, and Qt
        # sends what it paints to the X server at once.
        subprocess.run(["import", "-window", wid, shot], check=True, timeout=30)
        print("screenshot:", shot)
        assert proc.poll() is None, "the program ended by itself"
    finally:
        stop(proc)
    print("ok")


if __name__ == "__main__":
    {"plain": plain, "framed": framed, "scaled": scaled}[sys.argv[3]](sys.argv[1], sys.argv[2])
