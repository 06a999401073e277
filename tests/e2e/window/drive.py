"""Drives the real window: start, find, focus at start, press, an error box,
keyboard use, screenshot.

Runs inside a D-Bus session of its own, on an X server of its own (run.sh).
"""
import os
import subprocess
import sys
import time

CAPTION = "Calcul de l'Angle de deux plans"
EXPECTED = "126.788833558909"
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
    """A label of the program showing exactly `text`."""
    import pyatspi

    def walk(node, depth=0):
        if node is None or depth > 20:
            return None
        try:
            if node.getRole() == pyatspi.ROLE_LABEL and text in (node.name, _text_of(node)):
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


def main():
    program, shot = sys.argv[1], sys.argv[2]
    log = open(shot + ".log", "w")
    proc = subprocess.Popen([program], stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    try:
        deadline = time.time() + 30
        wid = find_window(deadline)
        name = xdotool("getwindowname", wid)
        assert name == CAPTION, name
        geometry = xdotool("getwindowgeometry", "--shell", wid)
        print(geometry.replace("\n", " "))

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

        time.sleep(0.3)
        subprocess.run(["import", "-window", wid, shot], check=True, timeout=30)
        print("screenshot:", shot)
        assert proc.poll() is None, "the program ended by itself"
    finally:
        proc.terminate()
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.kill()
    print("ok")


if __name__ == "__main__":
    main()
