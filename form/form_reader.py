#!/usr/bin/env python3
"""The one reader of the form description (form/diedre.ui).

read_form() parses the description with an XML parser and returns a plain
data model of the form: its class, name, caption, designed place and outer
size, the canvas's minimum size, the font's face and character height, each
control's name, kind, rectangle, text, accessible name and background colour
in creation order, and the tab order. Whitespace, line breaks and the order
of attributes do not matter; anything a window needs that the description
lacks stops with a FormError naming it.

The emitters turn the model into what each window is built from:
win32_table() the C++ form table of the Windows window (and of the window
tests), json_model() the same model as JSON for any other reader, and
web_page() with web_style() the web page's form: its HTML, laid in a page
template, and its style sheet (web_picture() finds the picture's size for
the page).

    form_reader.py [--win32-table OUT.h] [--json OUT.json]
                   [--web-page OUT.html --web-template PAGE.html.in
                    [--web-picture-2x PICTURE@2x.png]]
                   [--web-style OUT.css] FORM.ui

Each output is rewritten only when its bytes change, so that what includes
it is not rebuilt for nothing.
"""

from __future__ import annotations

import argparse
import dataclasses
import html
import json
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
from dataclasses import dataclass
from typing import Optional


class FormError(Exception):
    """The description cannot give what a window needs."""


@dataclass(frozen=True)
class Colour:
    red: int
    green: int
    blue: int


@dataclass(frozen=True)
class Control:
    name: str
    kind: str  # "image", "label", "edit" or "button"
    left: int
    top: int
    width: int
    height: int
    text: str
    accessible_name: str
    colour: Optional[Colour]  # None: the form's colour
    tab_order: Optional[int]  # 0 for the first control Tab reaches; None: no tab stop


@dataclass(frozen=True)
class Form:
    class_name: str
    name: str
    caption: str
    left: int  # the designed place and outer size, at 96 pixels per inch
    top: int
    width: int
    height: int
    canvas_width: int  # the canvas's minimum size: below it, scroll bars
    canvas_height: int
    font_face: str
    font_height: int  # negative: the height of the characters alone, in pixels
    controls: tuple[Control, ...]
    tab_order: tuple[str, ...]


KINDS = ("image", "label", "edit", "button")
# The toolkit's classes the windows know, by kind.
_BASE_KINDS = {"QLabel": "label", "QLineEdit": "edit", "QPushButton": "button"}
_IDENTIFIER = re.compile(r"[A-Za-z_][A-Za-z0-9_]*\Z")


def _text(element: Optional[ET.Element]) -> str:
    """An element's character data, whitespace around it dropped."""
    if element is None or element.text is None:
        return ""
    return element.text.strip()


def _properties(widget: ET.Element) -> dict[str, ET.Element]:
    """A widget's own properties (not its children's), by name."""
    found: dict[str, ET.Element] = {}
    for prop in widget.findall("property"):
        name = prop.get("name")
        if name is None:
            raise FormError(f"{_what(widget)}: a property without a name")
        if name in found:
            raise FormError(f"{_what(widget)}: the property {name} twice")
        found[name] = prop
    return found


def _what(widget: ET.Element) -> str:
    return widget.get("name") or "a widget without a name"


def _value(prop: ET.Element, tag: str, owner: str) -> ET.Element:
    value = prop.find(tag)
    if value is None:
        raise FormError(f"{owner}: the property {prop.get('name')} holds no <{tag}>")
    return value


def _int(element: Optional[ET.Element], what: str) -> int:
    text = _text(element)
    if not re.fullmatch(r"-?[0-9]+", text):
        raise FormError(f"{what} is no whole number: {text!r}" if text else f"{what} is missing")
    return int(text)


def _number(props: dict[str, ET.Element], name: str, owner: str) -> int:
    if name not in props:
        raise FormError(f"{owner} has no {name}")
    return _int(_value(props[name], "number", owner), f"{owner}'s {name}")


def _string(props: dict[str, ET.Element], name: str, owner: str, required: bool = False) -> str:
    if name not in props:
        if required:
            raise FormError(f"{owner} has no {name}")
        return ""
    value = _value(props[name], "string", owner)
    # A string keeps its spaces as written: the text is the value itself.
    return value.text or ""


def _rect(props: dict[str, ET.Element], owner: str) -> tuple[int, int, int, int]:
    if "geometry" not in props:
        raise FormError(f"{owner} has no geometry")
    rect = _value(props["geometry"], "rect", owner)
    x, y, w, h = (_int(rect.find(t), f"{owner}'s geometry {t}") for t in ("x", "y", "width", "height"))
    if w < 0 or h < 0:
        raise FormError(f"{owner}'s geometry has a negative size")
    return x, y, w, h


def _size(props: dict[str, ET.Element], name: str, owner: str) -> tuple[int, int]:
    if name not in props:
        raise FormError(f"{owner} has no {name}")
    size = _value(props[name], "size", owner)
    return tuple(_int(size.find(t), f"{owner}'s {name} {t}") for t in ("width", "height"))  # type: ignore[return-value]


def _window_colour(props: dict[str, ET.Element], owner: str) -> Optional[Colour]:
    """The colour a label fills its rectangle with: its palette's Window role,
    the same in every colour group; None for the form's colour."""
    if "styleSheet" in props and _text(_value(props["styleSheet"], "string", owner)):
        raise FormError(f"{owner}: a styleSheet, which the Windows form cannot show; "
                        "give the colour as the palette's Window role")
    if "palette" not in props:
        return None
    palette = _value(props["palette"], "palette", owner)
    colours = []
    for group in ("active", "inactive", "disabled"):
        role = None
        for candidate in palette.findall(f"{group}/colorrole"):
            if candidate.get("role") == "Window":
                role = candidate
        if role is None:
            colours.append(None)
            continue
        colour = role.find("brush/color")
        if colour is None:
            raise FormError(f"{owner}: the palette's Window role in {group} has no colour")
        rgb = []
        for t in ("red", "green", "blue"):
            v = _int(colour.find(t), f"{owner}'s {group} Window {t}")
            if not 0 <= v <= 255:
                raise FormError(f"{owner}'s {group} Window {t} is out of 0..255: {v}")
            rgb.append(v)
        colours.append(Colour(*rgb))
    given = [c for c in colours if c is not None]
    if not given:
        return None
    if len(given) != len(colours) or any(c != given[0] for c in given):
        raise FormError(f"{owner}: the palette's Window colour differs between the active, inactive "
                        "and disabled groups; the Windows form shows one colour")
    return given[0]


def _kinds(root: ET.Element) -> dict[str, str]:
    """Each class the description uses, custom ones resolved to the toolkit
    class they extend."""
    extends: dict[str, str] = {}
    for custom in root.findall("customwidgets/customwidget"):
        extends[_text(custom.find("class"))] = _text(custom.find("extends"))

    def base(cls: str) -> str:
        seen = set()
        while cls in extends and cls not in seen:
            seen.add(cls)
            cls = extends[cls]
        return cls

    return {cls: base(cls) for cls in set(extends) | set(_BASE_KINDS)}


def read_form(path: str) -> Form:
    """The form of the description at `path`."""
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        raise FormError(f"not well-formed XML: {e}") from None
    except OSError as e:
        raise FormError(f"cannot read it: {e.strerror}") from None
    if root.tag != "ui":
        raise FormError(f"the root element is <{root.tag}>, not <ui>")
    class_name = _text(root.find("class"))
    if not class_name:
        raise FormError("no form class (<class>)")
    form = root.find("widget")
    if form is None:
        raise FormError("no form (<widget> under <ui>)")
    form_name = form.get("name") or ""
    if not form_name:
        raise FormError("the form has no name")
    props = _properties(form)
    owner = f"the form {form_name}"
    caption = _string(props, "windowTitle", owner, required=True)
    left = _number(props, "left", owner)
    top = _number(props, "top", owner)
    font_height = _number(props, "fontHeight", owner)
    if "font" not in props:
        raise FormError(f"{owner} has no font")
    font_face = _text(_value(props["font"], "font", owner).find("family"))
    if not font_face:
        raise FormError(f"{owner} has no font family")
    x, y, width, height = _rect(props, owner)
    if (x, y) != (0, 0):
        raise FormError(f"{owner}'s geometry is not at 0, 0")

    kinds = _kinds(root)
    canvas_size = None
    found: list[tuple[ET.Element, str]] = []
    for widget in form.iter("widget"):
        if widget is form:
            continue
        cls = widget.get("class") or ""
        name = widget.get("name") or ""
        if not cls or not name:
            raise FormError(f"{name or 'a widget'}: a widget without class or name")
        if cls == "QWidget":
            # The canvas the Qt window scrolls: no control of the form, but
            # its minimum size is where the scroll bars start.
            if canvas_size is not None:
                raise FormError(f"{name}: a second canvas")
            canvas_size = _size(_properties(widget), "minimumSize", f"the canvas {name}")
            continue
        found.append((widget, cls))
    if canvas_size is None:
        raise FormError(f"{owner} has no canvas (a QWidget with a minimumSize)")

    tab_order = tuple(_text(stop) for stop in root.findall("tabstops/tabstop"))
    if not tab_order:
        raise FormError("no tab order (<tabstops>)")
    if len(set(tab_order)) != len(tab_order):
        raise FormError("a control twice in the tab order")

    controls = []
    names = set()
    for widget, cls in found:
        name = widget.get("name") or ""
        if not _IDENTIFIER.match(name):
            raise FormError(f"{name!r}: a control's name must be a C++ identifier")
        if name in names:
            raise FormError(f"{name}: two controls of that name")
        names.add(name)
        wprops = _properties(widget)
        base = kinds.get(cls, cls)
        if base not in _BASE_KINDS:
            raise FormError(f"{name}: no Windows control for class {cls}")
        kind = _BASE_KINDS[base]
        if kind == "label" and "pixmap" in wprops:
            kind = "image"
        cx, cy, cw, ch = _rect(wprops, name)
        colour = _window_colour(wprops, name) if kind == "label" else None
        controls.append(Control(
            name=name, kind=kind, left=cx, top=cy, width=cw, height=ch,
            text=_string(wprops, "text", name),
            accessible_name=_string(wprops, "accessibleName", name),
            colour=colour,
            tab_order=tab_order.index(name) if name in tab_order else None))
    for stop in tab_order:
        if stop not in names:
            raise FormError(f"the tab stop {stop} is no control")
    for control in controls:
        if control.tab_order is not None and control.kind in ("image", "label"):
            raise FormError(f"the tab stop {control.name} is a {control.kind}, which takes no focus")

    return Form(class_name=class_name, name=form_name, caption=caption, left=left, top=top,
                width=width, height=height, canvas_width=canvas_size[0], canvas_height=canvas_size[1],
                font_face=font_face, font_height=font_height, controls=tuple(controls),
                tab_order=tab_order)


# --- The emitters --------------------------------------------------------------

def _wide(text: str, what: str) -> str:
    """A C++ wide literal of `text` (UTF-8 source characters as they are)."""
    for c in text:
        if ord(c) < 0x20 or ord(c) == 0x7F:
            raise FormError(f"{what}: a control character (U+{ord(c):04X}), which the Windows form cannot show")
    return 'L"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


_KIND_NAMES = {"image": "kImage", "label": "kLabel", "edit": "kEdit", "button": "kButton"}


def win32_table(form: Form, source: str) -> str:
    """The C++ form table of the Windows window (platform/win32/form_description.h)."""
    rows = []
    indices = []
    accessible = []
    for i, c in enumerate(form.controls):
        colour = "kParentColour" if c.colour is None else \
            f"Colour{{false, {c.colour.red}, {c.colour.green}, {c.colour.blue}}}"
        tab = "kNoTabStop" if c.tab_order is None else str(c.tab_order)
        rows.append(f"    {{{_wide(c.name, c.name)}, ControlKind::{_KIND_NAMES[c.kind]}, "
                    f"{{{c.left}, {c.top}, {c.width}, {c.height}}}, {_wide(c.text, c.name)}, {tab}, {colour}}},\n")
        indices.append(f"inline constexpr std::size_t {c.name} = {i};\n")
        accessible.append(f"    {_wide(c.accessible_name, c.name)},\n")
    return (
        f"// Generated at build time from the form description {source} by form/form_reader.py.\n"
        "// Change the form description, not this file.\n"
        "#pragma once\n"
        "\n"
        "#include <cstddef>\n"
        "#include <iterator>\n"
        "\n"
        "#include \"platform/win32/form_description.h\"\n"
        "\n"
        "namespace platform::win32::generated {\n"
        "\n"
        "inline constexpr ControlDescription kControls[] = {\n"
        f"{''.join(rows)}}};\n"
        "\n"
        "inline constexpr FormDescription kForm{\n"
        f"    {_wide(form.class_name, 'the form class')}, {_wide(form.name, 'the form name')}, "
        f"{_wide(form.caption, 'the caption')},\n"
        f"    {form.left}, {form.top}, {form.width}, {form.height},\n"
        f"    {_wide(form.font_face, 'the font family')}, {form.font_height},\n"
        f"    kControls, {len(form.tab_order)}}};\n"
        "\n"
        "// Each control's place in kControls, by its name.\n"
        "namespace index {\n"
        f"{''.join(indices)}}}  // namespace index\n"
        "\n"
        "// What the Qt window and the tests read besides: the canvas's minimum size\n"
        "// (below it the scroll bars show), and each control's accessible name.\n"
        f"inline constexpr int kCanvasWidth = {form.canvas_width};\n"
        f"inline constexpr int kCanvasHeight = {form.canvas_height};\n"
        "inline constexpr const wchar_t* kAccessibleNames[] = {\n"
        f"{''.join(accessible)}}};\n"
        "static_assert(std::size(kAccessibleNames) == std::size(kControls));\n"
        "\n"
        "}  // namespace platform::win32::generated\n")


def json_model(form: Form) -> str:
    """The model as JSON: the form's fields, its controls as objects in
    creation order, a label's colour as [red, green, blue] or null."""
    data = dataclasses.asdict(form)
    for control in data["controls"]:
        colour = control["colour"]
        control["colour"] = None if colour is None else [colour["red"], colour["green"], colour["blue"]]
    data["tab_order"] = list(form.tab_order)
    return json.dumps(data, ensure_ascii=False, indent=1) + "\n"


# --- The web page ----------------------------------------------------------------
#
# The page holds the controls in tab order, each point's label before its
# boxes, so that the narrow layout (one column, below the form's width) reads
# as the keyboard goes: the picture, then for each point its label and its
# boxes, then the result and the button. The wide layout places every control
# at its designed rectangle, as in the windows.

# A label names a point when the accessible names of boxes end with these
# words and the label's text ("x du point a" ... "z du point S").
_POINT_NAME = re.compile(r".* du point (\S+)\Z")


@dataclass(frozen=True)
class WebGroup:
    label: Optional[Control]  # None: controls that no label names (the button)
    controls: tuple[Control, ...]  # in tab order


def _beside(label: Control, edit: Control) -> bool:
    """The box lies to the right of the label, on some of its rows."""
    return (edit.left >= label.left + label.width - 1 and edit.top < label.top + label.height
            and label.top < edit.top + edit.height)


def web_groups(form: Form) -> tuple[WebGroup, ...]:
    """The controls of the page in reading order: each label with the boxes
    it names (by their accessible names, else the nearest box to its right on
    its rows), the groups ordered by the tab order of their first box; the
    controls no label names follow in tab order. The picture is not among
    them: it comes first."""
    labels = [c for c in form.controls if c.kind == "label"]
    stops = sorted((c for c in form.controls if c.tab_order is not None), key=lambda c: c.tab_order)
    owner: dict[str, Control] = {}
    for c in stops:
        if c.kind != "edit":
            continue
        match = _POINT_NAME.match(c.accessible_name)
        if match:
            named = [lab for lab in labels if lab.text == match.group(1)]
            if len(named) != 1:
                raise FormError(f"{c.name}: its accessible name names the point {match.group(1)!r}, "
                                "which is the text of no label, or of several")
            owner[c.name] = named[0]
    for c in stops:
        if c.kind != "edit" or c.name in owner:
            continue
        near = [lab for lab in labels if _beside(lab, c) and lab not in owner.values()]
        if near:
            owner[c.name] = max(near, key=lambda lab: lab.left + lab.width)
    groups: list[WebGroup] = []
    for label in labels:
        boxes = tuple(c for c in stops if owner.get(c.name) is label)
        if not boxes:
            raise FormError(f"{label.name}: a label that names no box, which the narrow page cannot place")
        groups.append(WebGroup(label, boxes))
    groups.sort(key=lambda g: g.controls[0].tab_order)
    rest = tuple(c for c in stops if c.name not in owner)
    if rest:
        groups.append(WebGroup(None, rest))
    placed = {c.name for g in groups for c in g.controls} | {lab.name for lab in labels}
    for c in form.controls:
        if c.name not in placed and c.kind != "image":
            raise FormError(f"{c.name}: a {c.kind} that takes no focus, which the page cannot place")
    return tuple(groups)


def _attribute(text: str) -> str:
    return html.escape(text, quote=True)


def designed_layout(form: Form) -> str:
    """The media condition of the designed layout: a screen as wide as the
    form, with a fine pointer (or none). A coarse one, a finger, gets the
    one-column layout and its large targets whatever the width."""
    return "(min-width: %dpx) and (not (pointer: coarse))" % form.width


def one_column_layout(form: Form) -> str:
    """The media query list of the one-column layout: everything else."""
    return "(max-width: %.2fpx), (pointer: coarse)" % (form.width - 0.02)


def png_size(path: str) -> tuple[int, int]:
    """The width and height of the PNG file at `path`."""
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError as e:
        raise FormError(f"cannot read the picture {path}: {e.strerror}") from None
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise FormError(f"the picture {path} is no PNG file")
    return struct.unpack(">II", head[16:24])


@dataclass(frozen=True)
class WebPicture:
    width: int  # the picture's size, in pixels of the form
    height: int
    double: Optional[str] = None  # the file name of the picture drawn at twice the size


def web_picture(ui_path: str) -> tuple[int, int]:
    """The size of the picture the description's image shows: its pixmap
    names a file of a Qt resource collection beside the description."""
    root = ET.parse(ui_path).getroot()
    pixmaps = root.findall(".//widget/property[@name='pixmap']/pixmap")
    if len(pixmaps) != 1:
        raise FormError("the page shows one picture: the description has %d" % len(pixmaps))
    name = _text(pixmaps[0]).removeprefix(":/")
    collection = pixmaps[0].get("resource") or ""
    folder = os.path.dirname(os.path.abspath(ui_path))
    try:
        qrc = ET.parse(os.path.join(folder, collection)).getroot()
    except (ET.ParseError, OSError):
        raise FormError(f"the picture's resource collection {collection!r} cannot be read") from None
    for entry in qrc.iter("file"):
        if (entry.get("alias") or _text(entry)) == name:
            return png_size(os.path.join(folder, _text(entry)))
    raise FormError(f"the picture {name!r} is not in {collection}")


# The words the boxes' accessible names start with ("x du point a"): the
# heading of each box's column in the one-column layout.
_AXIS_NAME = re.compile(r"(\S+) du point \S+\Z")


def _axes(groups: tuple[WebGroup, ...]) -> Optional[tuple[str, ...]]:
    """The columns' headings of the points' rows, left to right (the boxes'
    designed order from top to bottom): None where the rows of several boxes
    do not share them."""
    found = set()
    for group in groups:
        if group.label is None or len(group.controls) < 2:
            continue
        words = []
        for c in sorted(group.controls, key=lambda c: (c.top, c.left)):
            match = _AXIS_NAME.match(c.accessible_name)
            if not match:
                return None
            words.append(match.group(1))
        found.add(tuple(words))
    return found.pop() if len(found) == 1 else None


def _web_control(c: Control, indent: str, picture: Optional[WebPicture] = None) -> str:
    name = f'id="{c.name}"'
    tab = "" if c.tab_order is None else f' data-tab="{c.tab_order}"'
    label = f' aria-label="{_attribute(c.accessible_name)}"' if c.accessible_name else ""
    if c.kind == "image":
        # The picture file is the description's, under its own name, with its
        # size, so that the page keeps its room before it arrives.
        # The one drawn at twice the size, where there is one, for screens of
        # two device pixels per pixel and more.
        size = "" if picture is None else f' width="{picture.width}" height="{picture.height}"'
        if picture is not None and picture.double is not None:
            size = f' srcset="diedre.png 1x, {_attribute(picture.double)} 2x"' + size
        return (f'{indent}<img {name} class="image" src="diedre.png"{size} alt="{_attribute(c.accessible_name)}">\n')
    if c.kind == "label":
        return f'{indent}<span {name} class="label">{html.escape(c.text, quote=False)}</span>\n'
    if c.kind == "edit":
        # The whole keyboard: no mode that offers digits offers the minus
        # sign and the exponent everywhere. Nothing is corrected, completed or
        # capitalised.
        return (f'{indent}<input {name} class="edit" type="text" value="{_attribute(c.text)}"{label}{tab}'
                ' autocomplete="off" autocapitalize="off" autocorrect="off" spellcheck="false">\n')
    return f'{indent}<button {name} class="button" type="button"{label}{tab}>{html.escape(c.text, quote=False)}</button>\n'


def web_form(form: Form, picture: Optional[WebPicture] = None) -> str:
    """The form's HTML: the picture (`picture` its width and height), then
    the groups of web_groups(), the points' rows headed by their columns'
    names (for the eyes: each box has its own name)."""
    out = [f'<div id="{form.name}" class="form" data-designed-layout="{_attribute(designed_layout(form))}">\n']
    for c in form.controls:
        if c.kind == "image":
            out.append(_web_control(c, " ", picture))
    groups = web_groups(form)
    axes = _axes(groups)
    out.append(' <div class="rows">\n')
    for group in groups:
        if axes is not None and group.label is not None and len(group.controls) == len(axes):
            out.append('  <div class="group axes" aria-hidden="true">\n   <span class="label"></span>\n')
            out.extend(f'   <span class="axis">{html.escape(a, quote=False)}</span>\n' for a in axes)
            out.append("  </div>\n")
            axes = None
        out.append('  <div class="group">\n')
        if group.label is not None:
            out.append(_web_control(group.label, "   "))
        for c in group.controls:
            out.append(_web_control(c, "   "))
        out.append("  </div>\n")
    out.append(" </div>\n</div>\n")
    return "".join(out)


def web_page(form: Form, template: str, picture: Optional[WebPicture] = None) -> str:
    """The page: the template with @CAPTION@ (the title, the heading) and
    @FORM@ replaced."""
    if template.count("@FORM@") != 1:
        raise FormError("the page template must hold @FORM@ once")
    if "@CAPTION@" not in template:
        raise FormError("the page template must hold @CAPTION@")
    return (template.replace("@CAPTION@", html.escape(form.caption, quote=False))
            .replace("@FORM@", web_form(form, picture)))


def _font_stack(face: str) -> str:
    # The designed face first, then the faces that stand in for it in the Qt
    # window, then any sans-serif face. Before Arial, which stands for Nimbus
    # Sans on Linux, Nimbus Sans with the window's line metrics (the page's
    # style sheet defines it).
    faces = [face] + [f for f in ("Microsoft Sans Serif", "Diedre Nimbus Sans", "Arial", "Liberation Sans",
                                  "Nimbus Sans", "Helvetica") if f != face]
    return ", ".join(f'"{f}"' for f in faces) + ", sans-serif"


def web_style(form: Form) -> str:
    """The form's style sheet: the designed rectangles (later controls above
    earlier ones, as the windows draw them), the font, the labels' colours;
    below the form's width or with a coarse pointer, the one-column layout,
    each point's boxes in their designed order from top to bottom, now from
    left to right."""
    rules = [
        "/* Generated at build time from the form description by form/form_reader.py. */\n",
        f".form {{ font-family: {_font_stack(form.font_face)}; font-size: {abs(form.font_height)}px; }}\n",
        "@media %s {\n" % designed_layout(form),
        f"  .form {{ position: relative; width: {form.width}px; height: {form.height}px; }}\n",
        "  .rows, .group { display: contents; }\n",
        "  .axes { display: none; }\n",
    ]
    for z, c in enumerate(form.controls, start=1):
        rules.append(f"  #{c.name} {{ position: absolute; left: {c.left}px; top: {c.top}px; "
                     f"width: {c.width}px; height: {c.height}px; z-index: {z}; }}\n")
    rules.append("}\n")
    for c in form.controls:
        if c.colour is not None:
            rules.append(f"#{c.name} {{ background-color: rgb({c.colour.red}, {c.colour.green}, {c.colour.blue}); }}\n")
    rules.append("@media %s {\n" % one_column_layout(form))
    for group in web_groups(form):
        if group.label is None:
            continue
        by_top = sorted(group.controls, key=lambda c: (c.top, c.left))
        for place, c in enumerate(by_top, start=1):
            rules.append(f"  #{c.name} {{ order: {place}; }}\n")
    rules.append("}\n")
    return "".join(rules)


def _write_if_changed(path: str, text: str) -> None:
    data = text.encode("utf-8")
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except FileNotFoundError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description="Reads the form description and writes what the windows are built from.")
    parser.add_argument("form", help="the form description (.ui)")
    parser.add_argument("--win32-table", metavar="OUT", help="the C++ form table")
    parser.add_argument("--json", metavar="OUT", help="the model as JSON")
    parser.add_argument("--web-page", metavar="OUT", help="the web page (with --web-template)")
    parser.add_argument("--web-template", metavar="IN", help="the page around the form")
    parser.add_argument("--web-picture-2x", metavar="PNG",
                        help="the picture drawn at twice its size, served beside the page under its file name")
    parser.add_argument("--web-style", metavar="OUT", help="the web form's style sheet")
    args = parser.parse_args(argv)
    try:
        form = read_form(args.form)
        outputs = []
        if args.win32_table:
            outputs.append((args.win32_table, win32_table(form, os.path.basename(args.form))))
        if args.json:
            outputs.append((args.json, json_model(form)))
        if args.web_page:
            if not args.web_template:
                raise FormError("--web-page needs --web-template")
            try:
                with open(args.web_template, encoding="utf-8") as f:
                    template = f.read()
            except OSError as e:
                raise FormError(f"cannot read the page template: {e.strerror}") from None
            width, height = web_picture(args.form)
            double = None
            if args.web_picture_2x:
                if png_size(args.web_picture_2x) != (2 * width, 2 * height):
                    raise FormError(f"{args.web_picture_2x} is not the picture at twice its size, "
                                    f"{2 * width} x {2 * height}")
                double = os.path.basename(args.web_picture_2x)
            outputs.append((args.web_page, web_page(form, template, WebPicture(width, height, double))))
        if args.web_style:
            outputs.append((args.web_style, web_style(form)))
    except FormError as e:
        print(f"{args.form}: {e}", file=sys.stderr)
        return 1
    for path, text in outputs:
        _write_if_changed(path, text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
