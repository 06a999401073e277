#!/usr/bin/env python3
"""The reader of the form description (form/form_reader.py), run as the
build runs it:
- a copy of the description laid out as another editor saves it
  (reformat_ui.py) gives the same table and the same JSON, byte for byte;
- a description that lacks what a window needs stops the reader with a
  message naming what is missing, and writes nothing;
- whitespace around a value is no part of it;
- the JSON carries the whole model.

    reader_test.py <form_reader.py> <diedre.ui> <scratch folder>
"""

import json
import os
import shutil
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ET

READER, UI, SCRATCH = sys.argv[1:4]
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(READER)))
import form_reader  # noqa: E402
import reformat_ui  # noqa: E402


def run_reader(ui: str, folder: str) -> subprocess.CompletedProcess:
    os.makedirs(folder, exist_ok=True)
    return subprocess.run(
        [sys.executable, READER, ui, "--win32-table", os.path.join(folder, "table.h"),
         "--json", os.path.join(folder, "form.json")],
        capture_output=True, text=True, check=False)


def read_bytes(path: str) -> bytes:
    with open(path, "rb") as f:
        return f.read()


class Reformatted(unittest.TestCase):
    def test_same_outputs_byte_for_byte(self):
        folder = os.path.join(SCRATCH, "reformatted")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        # The same file name, so that the table's first line names the same file.
        copy = os.path.join(folder, os.path.basename(UI))
        reformat_ui.reformat(UI, copy)
        text = read_bytes(copy)
        # Laid out otherwise indeed: attributes on lines of their own, no
        # property on one line, CRLF line ends, character references.
        self.assertNotEqual(text, read_bytes(UI))
        self.assertNotIn(b'<widget class="', text)
        self.assertNotIn(b'<property name="geometry"><rect>', text)
        self.assertIn(b'<widget\r\n', text)
        self.assertIn(b"&#232;", text)
        self.assertIn(b"&apos;", text)
        for name, ui in (("original", UI), ("copy", copy)):
            result = run_reader(ui, os.path.join(folder, name))
            self.assertEqual(result.returncode, 0, result.stderr)
        for output in ("table.h", "form.json"):
            original = read_bytes(os.path.join(folder, "original", output))
            again = read_bytes(os.path.join(folder, "copy", output))
            self.assertGreater(len(original), 1000)
            self.assertEqual(again, original, output)


class PaddedValues(unittest.TestCase):
    def test_numbers_names_and_faces_read_without_the_spaces_around_them(self):
        # Whitespace around a number, a class, a font family or a tab stop is
        # no part of it; a string's text is taken as written (the toolkit
        # does so too), so strings are left as they are.
        folder = os.path.join(SCRATCH, "padded")
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        tree = ET.parse(UI)
        padded = 0
        for element in tree.getroot().iter():
            if element.tag in ("x", "y", "width", "height", "number", "red", "green", "blue", "family",
                               "class", "extends", "tabstop") and element.text:
                element.text = "\n\t  " + element.text + " \r\n "
                padded += 1
        self.assertGreater(padded, 100)
        ui = os.path.join(folder, os.path.basename(UI))
        tree.write(ui, encoding="UTF-8", xml_declaration=True)
        for name, source in (("original", UI), ("padded", ui)):
            result = run_reader(source, os.path.join(folder, name))
            self.assertEqual(result.returncode, 0, result.stderr)
        for output in ("table.h", "form.json"):
            self.assertEqual(read_bytes(os.path.join(folder, "padded", output)),
                             read_bytes(os.path.join(folder, "original", output)), output)


def edit_and_read(test: unittest.TestCase, name: str, edit) -> subprocess.CompletedProcess:
    folder = os.path.join(SCRATCH, "faulty", name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    tree = ET.parse(UI)
    edit(tree.getroot())
    ui = os.path.join(folder, "diedre.ui")
    tree.write(ui, encoding="UTF-8", xml_declaration=True)
    return run_reader(ui, folder)


def widget(root: ET.Element, name: str) -> ET.Element:
    return next(w for w in root.iter("widget") if w.get("name") == name)


def drop_property(owner: str, prop: str):
    def edit(root):
        w = widget(root, owner)
        w.remove(next(p for p in w.findall("property") if p.get("name") == prop))
    return edit


def set_text(path: str, text: str):
    def edit(root):
        root.find(path).text = text
    return edit


def add_style_sheet(root):
    prop = ET.SubElement(widget(root, "Label5"), "property", name="styleSheet")
    ET.SubElement(prop, "string").text = "background-color: yellow"


def change_inactive_window_colour(root):
    colour = widget(root, "Label5").find("property/palette/inactive/colorrole/brush/color/blue")
    colour.text = "128"


def rename_tab_stop(root):
    root.find("tabstops/tabstop").text = "ed_xx"


def tab_stop_on_label(root):
    ET.SubElement(root.find("tabstops"), "tabstop").text = "Label5"


def tab_stop_twice(root):
    ET.SubElement(root.find("tabstops"), "tabstop").text = "ed_xa"


def unknown_class(root):
    widget(root, "Calcul").set("class", "QCheckBox")


def drop_class(root):
    root.remove(root.find("class"))


def drop_family(root):
    font = widget(root, "Form1").find("property/font")
    font.remove(font.find("family"))


class MissingOrWrong(unittest.TestCase):
    ROWS = [
        ("no fontHeight", drop_property("Form1", "fontHeight"), "the form Form1 has no fontHeight"),
        ("no left", drop_property("Form1", "left"), "the form Form1 has no left"),
        ("no caption", drop_property("Form1", "windowTitle"), "the form Form1 has no windowTitle"),
        ("no font", drop_property("Form1", "font"), "the form Form1 has no font"),
        ("no font family", drop_family, "the form Form1 has no font family"),
        ("no form geometry", drop_property("Form1", "geometry"), "the form Form1 has no geometry"),
        ("no canvas minimum", drop_property("Canvas", "minimumSize"), "the canvas Canvas has no minimumSize"),
        ("no control geometry", drop_property("ed_zb", "geometry"), "ed_zb has no geometry"),
        ("a width that is no number", set_text(".//widget[@name='Label5']/property/rect/width", "7x"),
         "Label5's geometry width is no whole number"),
        ("a tab stop of no control", rename_tab_stop, "the tab stop ed_xx is no control"),
        ("a tab stop on a label", tab_stop_on_label, "the tab stop Label5 is a label, which takes no focus"),
        ("a tab stop twice", tab_stop_twice, "a control twice in the tab order"),
        ("a class of no Windows control", unknown_class, "Calcul: no Windows control for class QCheckBox"),
        ("no form class", drop_class, "no form class"),
        ("a colour as a style sheet", add_style_sheet, "Label5: a styleSheet"),
        ("colours that differ by group", change_inactive_window_colour, "Label5: the palette's Window colour differs"),
    ]

    def test_each_stops_the_reader_naming_it(self):
        for name, edit, message in self.ROWS:
            with self.subTest(name):
                result = edit_and_read(self, name.replace(" ", "-"), edit)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(message, result.stderr)
                self.assertIn("diedre.ui: ", result.stderr)  # the file it read
                folder = os.path.join(SCRATCH, "faulty", name.replace(" ", "-"))
                self.assertFalse(os.path.exists(os.path.join(folder, "table.h")))

    def test_not_well_formed(self):
        folder = os.path.join(SCRATCH, "faulty", "truncated")
        os.makedirs(folder, exist_ok=True)
        ui = os.path.join(folder, "diedre.ui")
        with open(ui, "wb") as f:
            f.write(read_bytes(UI)[:2000])
        result = run_reader(ui, folder)
        self.assertEqual(result.returncode, 1)
        self.assertIn("not well-formed XML", result.stderr)


class Model(unittest.TestCase):
    def test_json_carries_the_whole_model(self):
        form = form_reader.read_form(UI)
        data = json.loads(form_reader.json_model(form))
        controls = tuple(
            form_reader.Control(**{**c, "colour": None if c["colour"] is None else form_reader.Colour(*c["colour"])})
            for c in data.pop("controls"))
        again = form_reader.Form(**{**data, "controls": controls, "tab_order": tuple(data["tab_order"])})
        self.assertEqual(again, form)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
