#!/usr/bin/env python3
"""Writes a form description again as another editor might save it: the
same elements, attributes and texts, laid out differently. Each attribute on
a line of its own and in the reverse order, every element's start and end
tags on lines of their own (a property spread over several lines), tabs and
spaces for indentation, CRLF line ends, the XML declaration in single
quotes, and every character beyond ASCII (and the apostrophe) as a
character reference. The text inside an element that holds no other element
is kept byte for byte, as the toolkit reads it as it is.

    reformat_ui.py IN.ui OUT.ui
"""

import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape, quoteattr


def _chars(text: str) -> str:
    return escape(text).replace("'", "&apos;").encode("ascii", "xmlcharrefreplace").decode("ascii")


def _attribute(value: str) -> str:
    return quoteattr(value).encode("ascii", "xmlcharrefreplace").decode("ascii")


def _element(element: ET.Element, depth: int, out: list) -> None:
    indent = "\t" * (depth // 2) + "   " * (depth % 2)
    out.append(f"{indent}<{element.tag}")
    for name, value in reversed(list(element.attrib.items())):
        out.append(f"\r\n{indent}      {name}={_attribute(value)}")
    children = list(element)
    if children:
        if element.text is not None and element.text.strip():
            raise ValueError(f"<{element.tag}> holds both text and elements")
        out.append(f"\r\n{indent}>\r\n")
        for child in children:
            _element(child, depth + 1, out)
            if child.tail is not None and child.tail.strip():
                raise ValueError(f"text after <{child.tag}>")
        out.append(f"{indent}</{element.tag}\r\n{indent}>\r\n")
    elif element.text:
        out.append(f"\r\n{indent}>{_chars(element.text)}</{element.tag}\r\n{indent}>\r\n")
    else:
        out.append(f"\r\n{indent}/>\r\n")


def reformat(source: str, target: str) -> None:
    root = ET.parse(source).getroot()
    out = ["<?xml version='1.0' encoding='UTF-8'?>\r\n\r\n"]
    _element(root, 0, out)
    with open(target, "w", encoding="ascii", newline="") as f:
        f.write("".join(out))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: reformat_ui.py IN.ui OUT.ui")
    reformat(sys.argv[1], sys.argv[2])
