#!/usr/bin/python3
"""Writes decompression bombs and a 200-megapixel PNG into the folder given: PNG files of a few
hundred KB whose header and data are valid and decode to hundreds of megapixels."""
import struct
import sys
import zlib
from pathlib import Path


def chunk(kind: bytes, body: bytes) -> bytes:
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def zero_png(width: int, height: int, bit_depth: int, colour_type: int) -> bytes:
    channels = {0: 1, 2: 3, 6: 4}[colour_type]
    row = b"\0" * (1 + (width * bit_depth * channels + 7) // 8)
    deflate = zlib.compressobj(9)
    data = b"".join(deflate.compress(row) for _ in range(height)) + deflate.flush()
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


folder = Path(sys.argv[1])
(folder / "bomb_400mp_grey.png").write_bytes(zero_png(20000, 20000, 8, 0))
(folder / "bomb_900mp_1bit.png").write_bytes(zero_png(30000, 30000, 1, 0))
(folder / "bomb_4300mp_1bit.png").write_bytes(zero_png(65535, 65535, 1, 0))
(folder / "photo_200mp_rgb.png").write_bytes(zero_png(16320, 12240, 8, 2))
