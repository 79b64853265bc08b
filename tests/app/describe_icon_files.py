#!/usr/bin/python3
"""Reads icon files with Pillow, an image library independent of the program,
and prints what it finds as JSON: for each file its format and, for each
picture in it, the size, scale, mode, smallest alpha and the centre pixel."""

import json
import sys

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
        "centre": list(centre),
    }


def describe(path):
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
