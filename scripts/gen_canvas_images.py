#!/usr/bin/env python3
"""Writes the canvas's built-in pictures into resources/Imgs: the screen
pictures at the engine's four heights (a frame, a grid, the centre line and
the ground line, drawn translucent so that the canvas gradient shows through)
and the three axis crosses in a small and a large size.

Run from the repository's root: python3 scripts/gen_canvas_images.py
Only the standard library is used (zlib and struct write the PNG files)."""

import struct
import zlib
from pathlib import Path

OUT = Path(__file__).resolve().parent.parent / "resources" / "Imgs"


def write_png(path, width, height, pixels):
    """pixels: bytearray of RGBA rows, top to bottom."""
    raw = bytearray()
    stride = width * 4
    for y in range(height):
        raw.append(0)
        raw += pixels[y * stride:(y + 1) * stride]

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    path.write_bytes(png)


def screen(width, height):
    px = bytearray(width * height * 4)

    def put(x, y, rgba):
        if 0 <= x < width and 0 <= y < height:
            i = (y * width + x) * 4
            px[i:i + 4] = bytes(rgba)

    unit = height // 12          # twelve rows of grid at every size
    grid = (255, 255, 255, 40)
    for x in range(0, width, unit):
        for y in range(height):
            put(x, y, grid)
    for y in range(0, height, unit):
        for x in range(width):
            put(x, y, grid)
    centre = (255, 255, 255, 110)
    for y in range(height):
        put(width // 2, y, centre)
    # The ground line of a default stage: a sixth of the screen from the bottom.
    ground = (255, 230, 120, 150)
    gy = height - height // 6
    thick = max(1, height // 240)
    for t in range(thick):
        for x in range(width):
            put(x, gy + t, ground)
    border = (255, 255, 255, 170)
    for t in range(thick):
        for x in range(width):
            put(x, t, border)
            put(x, height - 1 - t, border)
        for y in range(height):
            put(t, y, border)
            put(width - 1 - t, y, border)
    return px


def cross(size, colour, ring):
    px = bytearray(size * size * 4)
    mid = size // 2
    dark = (0, 0, 0, 255)
    for i in range(size):
        for (x, y) in ((mid, i), (i, mid)):
            idx = (y * size + x) * 4
            px[idx:idx + 4] = bytes(colour)
    if ring:
        r = size // 4
        for i in range(-r, r + 1):
            for (x, y) in ((mid + i, mid - r), (mid + i, mid + r), (mid - r, mid + i), (mid + r, mid + i)):
                idx = (y * size + x) * 4
                if px[idx + 3] == 0:
                    px[idx:idx + 4] = bytes(dark)
    return px


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, (w, h) in {"240p": (427, 240), "480p": (853, 480),
                         "720p": (1280, 720), "1080p": (1920, 1080)}.items():
        write_png(OUT / f"{name}.png", w, h, screen(w, h))
    colours = {"sprite": (255, 255, 255, 255), "anim": (255, 200, 0, 255), "extra": (0, 255, 128, 255)}
    for name, key in (("sff", "sprite"), ("air", "anim"), ("extra", "extra")):
        write_png(OUT / f"{name}.png", 15, 15, cross(15, colours[key], False))
    for name, key in (("cruz", "sprite"), ("cruz2", "anim"), ("cruz3", "extra")):
        write_png(OUT / f"{name}.png", 25, 25, cross(25, colours[key], True))


if __name__ == "__main__":
    main()
