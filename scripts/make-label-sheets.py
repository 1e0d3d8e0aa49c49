#!/usr/bin/env python3
"""Writes data/VELLUM.LAB, the ready-made label sheets shipped with the program:
a plain sequence of 116-byte layout records (lengths in inches, little-endian
doubles). Sheets measured in millimetres are stored as millimetres / 25.4. The
order of the records is the order of the label list after Custom1 and Custom2
(the configuration stores the current label as its index): new sheets go at the
end. Sizes are those printed on the makers' sheet packs.

usage: scripts/make-label-sheets.py [OUTPUT]   (default: data/VELLUM.LAB)
"""
import os
import struct
import sys

A4 = (210, 297)            # mm
LETTER = (8.5, 11.0)       # inch

# name, metric, paper, page (w, h), top, left, vertical pitch, horizontal pitch,
# label height, label width, across, down - in the sheet's own unit.
SHEETS = [
    ("L7159 3x8", True, "A4", A4, 12.9, 6.45, 33.9, 66, 33.9, 63.5, 3, 8),
    ("L7160 3x7", True, "A4", A4, 15.15, 7.25, 38.1, 66, 38.1, 63.5, 3, 7),
    ("A4 70x36", True, "A4", A4, 4.5, 0, 36, 70, 36, 70, 3, 8),
    ("5160 3x10", False, "Letter", LETTER, 0.5, 0.1875, 1.0, 2.75, 1.0, 2.625, 3, 10),
    ("L7163 2x7", True, "A4", A4, 15.15, 4.65, 38.1, 101.6, 38.1, 99.1, 2, 7),
    ("A4 70x37", True, "A4", A4, 0.5, 0, 37, 70, 37, 70, 3, 8),
    ("5162 2x7", False, "Letter", LETTER, 0.833, 0.156, 1.333, 4.188, 1.333, 4.0, 2, 7),
    ("Letter 3x8", False, "Letter", LETTER, 0.5, 0.1875, 1.25, 2.75, 1.25, 2.625, 3, 8),
    ("Letter 3x7", False, "Letter", LETTER, 0.25, 0.1875, 1.5, 2.75, 1.5, 2.625, 3, 7),
]


def short_string(text, capacity):
    data = text.encode("ascii")
    assert len(data) <= capacity, text
    return bytes([len(data)]) + data + bytes(capacity - len(data))


def record(name, metric, paper, page, top, left, vpitch, hpitch, height, width, across, down):
    inch = (lambda mm: mm / 25.4) if metric else (lambda value: float(value))
    page_inch = (page[0] / 25.4, page[1] / 25.4) if paper == "A4" else page
    data = short_string(name, 10) + bytes([1 if metric else 0])
    data += struct.pack("<8d", inch(top), inch(left), inch(vpitch), inch(hpitch), inch(height), inch(width), 0.0, 0.0)
    data += bytes([across, down]) + struct.pack("<2d", *page_inch)
    data += short_string(paper, 20) + bytes([1])
    assert len(data) == 116
    # The whole sheet lies on its paper.
    assert inch(left) + (across - 1) * inch(hpitch) + inch(width) <= page_inch[0] + 1e-9, name
    assert inch(top) + (down - 1) * inch(vpitch) + inch(height) <= page_inch[1] + 1e-9, name
    return data


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "VELLUM.LAB")
    with open(output, "wb") as out:
        for sheet in SHEETS:
            out.write(record(*sheet))


if __name__ == "__main__":
    main()
