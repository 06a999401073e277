#!/usr/bin/env python3
"""The reader of the form description (form/form_reader.py), run as the
build runs it:
- a copy of the description laid out as another editor saves it
  (reformat_ui.py) gives the same table and the same JSON, byte for byte;
- a description that lacks what a window needs stops the reader with a
  message naming what is missing, and writes nothing;
- whitespace around a value is no part of it;
- the JSON carries the whole model;
- the web page holds every control once, under its name, in tab order with
  each point's label before its boxes, its texts as text, never as markup,
  and its style sheet every designed rectangle.

    reader_test.py <form_reader.py> <diedre.ui> <scratch folder>
"""

import html.parser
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


def edited_form(edit) -> "form_reader.Form":
    folder = os.path.join(SCRATCH, "web")
    os.makedirs(folder, exist_ok=True)
    tree = ET.parse(UI)
    edit(tree.getroot())
    ui = os.path.join(folder, "diedre.ui")
    tree.write(ui, encoding="UTF-8", xml_declaration=True)
    return form_reader.read_form(ui)


class _Elements(html.parser.HTMLParser):
    """The page's elements with an id, in order, with their attributes and
    the text inside each."""

    def __init__(self):
        super().__init__()
        self.found = []
        self.open = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if "id" in attrs:
            self.found.append({"tag": tag, "text": "", **attrs})
            if tag not in ("input", "img"):
                self.open.append(self.found[-1])

    def handle_endtag(self, tag):
        if self.open and self.open[-1]["tag"] == tag:
            self.open.pop()

    def handle_data(self, data):
        if self.open:
            self.open[-1]["text"] += data


def page_elements(form) -> list:
    parser = _Elements()
    parser.feed(form_reader.web_page(form, "<title>@CAPTION@</title>@FORM@"))
    return parser.found


class WebPage(unittest.TestCase):
    def test_every_control_once_in_reading_order(self):
        form = form_reader.read_form(UI)
        found = page_elements(form)
        names = [e["id"] for e in found if e["id"] != form.name]
        self.assertEqual(sorted(names), sorted(c.name for c in form.controls))
        # The picture, then each point's label and its boxes in tab order,
        # then the result and the button.
        self.assertEqual(names, ["Image1", "Label1", "ed_xa", "ed_ya", "ed_za", "Label2", "ed_zb", "ed_yb", "ed_xb",
                                 "Label3", "ed_zc", "ed_yc", "ed_xc", "Label4", "ed_zs", "ed_ys", "ed_xs",
                                 "Label5", "ed_Angl", "Calcul"])
        stops = [e["id"] for e in found if "data-tab" in e]
        self.assertEqual(stops, list(form.tab_order))
        self.assertEqual([int(e["data-tab"]) for e in found if "data-tab" in e], list(range(len(form.tab_order))))
        for c in form.controls:
            e = next(x for x in found if x["id"] == c.name)
            with self.subTest(c.name):
                if c.kind == "edit":
                    self.assertEqual((e["tag"], e["value"], e["aria-label"]), ("input", c.text, c.accessible_name))
                elif c.kind == "image":
                    self.assertEqual((e["tag"], e["alt"]), ("img", c.accessible_name))
                else:
                    self.assertEqual(e["text"], c.text)

    def test_texts_are_text_never_markup(self):
        hostile = '<b onclick="x()">&amp;"'
        form = edited_form(lambda root: (
            setattr(widget(root, "Label5").find("property[@name='text']/string"), "text", hostile),
            setattr(widget(root, "ed_xa").find("property[@name='text']/string"), "text", hostile),
            setattr(root.find(".//property[@name='windowTitle']/string"), "text", hostile)))
        page = form_reader.web_page(form, "<title>@CAPTION@</title>@FORM@")
        self.assertNotIn("<b onclick", page)
        found = page_elements(form)
        self.assertEqual(next(e for e in found if e["id"] == "Label5")["text"], hostile)
        self.assertEqual(next(e for e in found if e["id"] == "ed_xa")["value"], hostile)

    def test_the_points_rows_are_headed_by_their_axes(self):
        # Once, before the first point, for the eyes only: x, y, z as the
        # boxes' accessible names begin, in the rows' left-to-right order.
        page = form_reader.web_page(form_reader.read_form(UI), "@CAPTION@@FORM@")
        self.assertEqual(page.count('class="group axes"'), 1)
        heading = page[page.index('class="group axes"'):page.index('id="Label1"')]
        self.assertIn('aria-hidden="true"', heading)
        self.assertEqual(heading.count('class="axis"'), 3)
        self.assertLess(heading.index(">x<"), heading.index(">y<"))
        self.assertLess(heading.index(">y<"), heading.index(">z<"))
        # Boxes whose names give no axis: no heading rather than a wrong one.
        page = form_reader.web_page(edited_form(lambda root: setattr(
            widget(root, "ed_ya").find("property[@name='accessibleName']/string"), "text", "y")), "@CAPTION@@FORM@")
        self.assertNotIn('class="group axes"', page)

    def test_a_picture_the_description_does_not_hold_stops_the_reader(self):
        folder = os.path.join(SCRATCH, "picture")
        os.makedirs(folder, exist_ok=True)
        shutil.copy(UI, os.path.join(folder, "diedre.ui"))
        for name, qrc, message in [
            ("no collection", None, "cannot be read"),
            ("not in it", '<RCC><qresource prefix="/"><file>autre.png</file></qresource></RCC>', "is not in"),
            ("no PNG", '<RCC><qresource prefix="/"><file>diedre.png</file></qresource></RCC>', "no PNG"),
        ]:
            with self.subTest(name):
                path = os.path.join(folder, "diedre.qrc")
                if os.path.exists(path):
                    os.remove(path)
                if qrc is not None:
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(qrc)
                    with open(os.path.join(folder, "diedre.png"), "wb") as f:
                        f.write(b"GIF89a" + bytes(30))
                with self.assertRaises(form_reader.FormError) as raised:
                    form_reader.web_picture(os.path.join(folder, "diedre.ui"))
                self.assertIn(message, str(raised.exception))

    def test_style_sheet_places_every_control_as_designed(self):
        form = form_reader.read_form(UI)
        style = form_reader.web_style(form)
        # The designed layout wide enough and with a fine pointer (or none),
        # the condition the page's script reads from the form too.
        designed = "(min-width: %dpx) and (not (pointer: coarse))" % form.width
        self.assertIn(f'data-designed-layout="{designed}"', form_reader.web_page(form, "@CAPTION@@FORM@"))
        wide = style[style.index("@media %s {" % designed):]
        for c in form.controls:
            with self.subTest(c.name):
                self.assertIn(f"#{c.name} {{ position: absolute; left: {c.left}px; top: {c.top}px; "
                              f"width: {c.width}px; height: {c.height}px;", wide)
        self.assertIn("#Label5 { background-color: rgb(255, 255, 0); }", style)
        self.assertIn('font-family: "MS Sans Serif", ', style)
        # The narrow layout shows each point's boxes in their designed order
        # from top to bottom: x, y, z.
        narrow = style[style.index("@media (max-width: %.2fpx), (pointer: coarse) {" % (form.width - 0.02)):]
        for point in "abcs":
            for order, axis in enumerate("xyz", start=1):
                self.assertIn(f"#ed_{axis}{point} {{ order: {order}; }}", narrow)

    def test_what_the_page_cannot_place_stops_the_reader(self):
        rows = [
            ("a box naming no point",
             lambda root: setattr(widget(root, "ed_xa").find("property[@name='accessibleName']/string"), "text",
                                  "x du point q"),
             "ed_xa: its accessible name names the point 'q'"),
            ("a label naming no box",
             lambda root: setattr(widget(root, "Label5").find("property/rect/x"), "text", "600"),
             "Label5: a label that names no box"),
        ]
        for name, edit, message in rows:
            with self.subTest(name):
                with self.assertRaises(form_reader.FormError) as raised:
                    form_reader.web_page(edited_form(edit), "@CAPTION@@FORM@")
                self.assertIn(message, str(raised.exception))
        with self.assertRaises(form_reader.FormError):
            form_reader.web_page(form_reader.read_form(UI), "<title>@CAPTION@</title>")

    # A scratch folder of its own and a page template in it.
    @staticmethod
    def page_template_in(name):
        folder = os.path.join(SCRATCH, name)
        os.makedirs(folder, exist_ok=True)
        template = os.path.join(folder, "page.html.in")
        with open(template, "w", encoding="utf-8") as f:
            f.write("<title>@CAPTION@</title>\n@FORM@")
        return folder, template

    def test_the_command_line_writes_the_page_and_the_style(self):
        folder, template = self.page_template_in("web-run")
        result = subprocess.run(
            [sys.executable, READER, UI, "--web-page", os.path.join(folder, "index.html"), "--web-template", template,
             "--web-style", os.path.join(folder, "form.css")], capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        form = form_reader.read_form(UI)
        # The picture's size, read from the file the description names.
        self.assertEqual(form_reader.web_picture(UI), (400, 300))
        self.assertEqual(read_bytes(os.path.join(folder, "index.html")).decode("utf-8"),
                         form_reader.web_page(form, "<title>@CAPTION@</title>\n@FORM@",
                                              form_reader.WebPicture(400, 300)))
        self.assertIn('src="diedre.png" width="400" height="300"',
                      read_bytes(os.path.join(folder, "index.html")).decode("utf-8"))
        self.assertEqual(read_bytes(os.path.join(folder, "form.css")).decode("utf-8"), form_reader.web_style(form))

    def test_the_picture_at_twice_its_size_only_where_it_is_that(self):
        folder, template = self.page_template_in("web-2x")
        double = os.path.join(os.path.dirname(UI), "diedre@2x.png")
        page = os.path.join(folder, "index.html")
        for name, picture, fails in [("twice the size", double, False),
                                     ("the picture itself", os.path.join(os.path.dirname(UI), "diedre.png"), True)]:
            with self.subTest(name):
                result = subprocess.run(
                    [sys.executable, READER, UI, "--web-page", page, "--web-template", template,
                     "--web-picture-2x", picture], capture_output=True, text=True, check=False)
                if fails:
                    self.assertEqual(result.returncode, 1)
                    self.assertIn("not the picture at twice its size, 800 x 600", result.stderr)
                else:
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertIn('srcset="diedre.png 1x, diedre@2x.png 2x" width="400" height="300"',
                                  read_bytes(page).decode("utf-8"))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
