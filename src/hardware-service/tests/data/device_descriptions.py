#!/usr/bin/env python3
"""Writes the device description files of the description tests into the folder given, one per case, named
"<case>.ndd". The documents are built with xml.etree; the few that ElementTree cannot express (something before the
root, a malformed document, a folder, a link loop) are written around its output."""

import os
import sys
import xml.etree.ElementTree as ET

ROOT = "ov-hardware-controller"


def document(version=None, ports=(), root=ROOT, nested=False, cdata=False):
    element = ET.Element(root)
    if version is not None:
        element.set("version", version)
    parent = ET.SubElement(element, "group") if nested else element
    ET.SubElement(parent, "device-name").text = "ignored"
    for port in ports:
        child = ET.SubElement(parent, "forward-port-name")
        child.text = port
    text = ET.tostring(element, encoding="unicode")
    if cdata:
        text = text.replace("CDATA-PORT", "<![CDATA[com.example.Agent]]>")
    return text


def write(folder, name, text, encoding="utf-8"):
    with open(os.path.join(folder, name + ".ndd"), "w", encoding=encoding) as file:
        file.write(text)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    write(folder, "forward", document("2", ["com.example.Agent"]))
    write(folder, "version-1", document("1", ["com.example.Agent"]))
    write(folder, "version-10", document("10", ["com.example.Agent"]))
    write(folder, "no-version", document(None, ["com.example.Agent"]))
    write(folder, "bad-version", document("two", ["com.example.Agent"]))
    write(folder, "wrong-root", document("2", ["com.example.Agent"], root="ov-hardware-controllers"))
    write(folder, "second-of-two", document("2", ["", "com.example.Second"]))
    write(folder, "only-empty", document("2", ["", ""]))
    write(folder, "nested", document("2", ["com.example.Agent"], nested=True))
    write(folder, "cdata", document("2", ["CDATA-PORT"], cdata=True))
    write(folder, "escaped", document("2", ["com.example&Agent"]))
    write(folder, "declaration-and-comment",
          '<?xml version="1.0" encoding="UTF-8"?>\n<!-- installed by the agent -->\n'
          + document("2", ["com.example.Agent"]))
    # Python's "utf-16" codec writes the byte-order mark first.
    write(folder, "utf16-bom", '<?xml version="1.0" encoding="UTF-16"?>\n' + document("2", ["com.example.Agent"]),
          encoding="utf-16")
    write(folder, "malformed", '<ov-hardware-controller version="2"><forward-port-name>com.example.Agent'
                               '</ov-hardware-controller>')
    # Ten megabytes: a valid document that names a port after a long comment.
    write(folder, "huge", "<!--" + "x" * (10 * 1024 * 1024) + "-->\n" + document("2", ["com.example.Agent"]))
    os.makedirs(os.path.join(folder, "folder.ndd"), exist_ok=True)
    loop = os.path.join(folder, "link-loop.ndd")
    if not os.path.lexists(loop):
        os.symlink("link-loop.ndd", loop)
    return 0


if __name__ == "__main__":
    sys.exit(main())
