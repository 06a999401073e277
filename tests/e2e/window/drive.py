"""Drives the real window: start, find, press, read, screenshot.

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


def find_result_box(deadline):
    """The result box, by its accessible name, as a screen reader finds it."""
    import pyatspi

    def walk(node, depth=0):
        if node is None or depth > 20:
            return None
        try:
            if node.name == "Angle dièdre" and node.getRole() == pyatspi.ROLE_TEXT:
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
    raise SystemExit("no accessible text named 'Angle dièdre' was found over AT-SPI")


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

        box = find_result_box(deadline)
        before = read_text(box)
        assert before == "", "the result box is not empty at start: %r" % before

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

        # Keyboard: the focus is on Calcul now; Space runs it again, and the
        # result stays the same.
        xdotool("key", "--window", wid, "space")
        time.sleep(0.3)
        assert read_text(box) == EXPECTED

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
