#!/usr/bin/env python3
"""Writes a PNG whose load takes many seconds: a small interlaced grey image, then twelve
private chunks of almost 2 GiB of zeros that a reader goes through before the file's end (24 GB
in all, written as a sparse file that takes no room on disk).
Usage: make_long_load_png.py PATH"""
import struct
import sys
import zlib

SIDE = 64
CHUNKS = 12
CHUNK_BYTES = (1 << 31) - 8192
# Adam7: each pass's first column and row, and its steps.
PASSES = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def main(path):
    raw = bytearray()
    for x0, y0, dx, dy in PASSES:
        for y in range(y0, SIDE, dy):
            raw += b"\0" + bytes((y * SIDE + x) * 7 & 0xFF for x in range(x0, SIDE, dx))
    kind = b"slOW"  # ancillary, private, not safe to copy: read through and dropped
    crc = zlib.crc32(kind)
    zeros = bytes(1 << 24)
    for _ in range(CHUNK_BYTES // len(zeros)):
        crc = zlib.crc32(zeros, crc)
    crc = zlib.crc32(zeros[:CHUNK_BYTES % len(zeros)], crc)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 0, 0, 0, 1)))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw))))
        for _ in range(CHUNKS):
            out.write(struct.pack(">I", CHUNK_BYTES) + kind)
            out.seek(CHUNK_BYTES, 1)  # a hole: zeros
            out.write(struct.pack(">I", crc))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main(sys.argv[1])
