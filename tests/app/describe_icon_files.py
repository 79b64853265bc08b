#!/usr/bin/python3
"""Reads icon files with Pillow, an image library independent of the program,
and prints what it finds as JSON: for each file its format and, for each
picture in it, the size, scale, mode, smallest alpha, the corner and centre
pixels and the keys of its text chunks. XML files are read with Python's XML
parser (the root's tag and its children's tags and attributes), JSON files
with its JSON parser (the document)."""

import json
import sys
import xml.etree.ElementTree as ElementTree

from PIL import Image


def describe_frame(image, size, scale):
    rgba = image.convert("RGBA")
    centre = rgba.getpixel((rgba.width // 2, rgba.height // 2))
    return {
        "size": [size[0], size[1]],
        "pixels": [image.width, image.height],
        "scale": scale,
        "mode": image.mode,
        "minAlpha": rgba.getextrema()[3][0],
        "corner": list(rgba.getpixel((0, 0))),
        "centre": list(centre),
        "textKeys": sorted(getattr(image, "text", {}).keys()),
    }


def describe_xml(path):
    root = ElementTree.parse(path).getroot()
    children = [{"tag": child.tag, "attributes": dict(child.attrib)} for child in root]
    return {"file": path, "format": "XML", "root": root.tag, "children": children}


def describe(path):
    if path.endswith(".xml"):
        return describe_xml(path)
    if path.endswith(".json"):
        with open(path, encoding="utf-8") as document:
            return {"file": path, "format": "JSON", "document": json.load(document)}
    image = Image.open(path)
    frames = []
    if image.format == "ICNS":
        for width, height, scale in sorted(image.info["sizes"]):
            image.size = (width, height, scale)
            image.load()
            frames.append(describe_frame(image, (width, height), scale))
    elif image.format == "ICO":
        for size in sorted(image.info["sizes"]):
            frame = image.ico.getimage(size)
            frames.append(describe_frame(frame, size, 1))
    else:
        image.load()
        frames.append(describe_frame(image, image.size, 1))
    return {"file": path, "format": image.format, "frames": frames}


print(json.dumps([describe(path) for path in sys.argv[1:]]))
