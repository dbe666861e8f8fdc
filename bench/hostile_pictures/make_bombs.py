#!/usr/bin/python3
"""Writes hostile pictures and a 200-megapixel PNG into the folder given: PNG files of a few
hundred KB whose header and data are valid and decode to hundreds of megapixels; headers that
claim 225 megapixels over a few bytes of data (PPM, uncompressed and PackBits TIFF, baseline
and progressive JPEG); a GIF of 40 valid frames of 4000 x 4000 in 500 KB."""
import io
import struct
import sys
import zlib
from pathlib import Path

from PIL import Image


def chunk(kind: bytes, body: bytes) -> bytes:
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def zero_png(width: int, height: int, bit_depth: int, colour_type: int) -> bytes:
    channels = {0: 1, 2: 3, 6: 4}[colour_type]
    row = b"\0" * (1 + (width * bit_depth * channels + 7) // 8)
    deflate = zlib.compressobj(9)
    data = b"".join(deflate.compress(row) for _ in range(height)) + deflate.flush()
    header = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def ppm_header_only(width: int, height: int) -> bytes:
    return b"P6\n%d %d\n255\n" % (width, height) + b"\0" * 100


def tiff_cut_short(width: int, height: int, compression: int, strip: bytes) -> bytes:
    """8-bit RGB, one strip of the bytes given, which hold far less than the picture."""
    entries = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, compression), (262, 3, 2),
               (273, 4, 8 + 2 + 12 * 9 + 4), (277, 3, 3), (278, 4, height), (279, 4, len(strip))]
    directory = struct.pack("<H", len(entries)) + b"".join(
        struct.pack("<HHIHH" if kind == 3 else "<HHII", tag, kind, 1, value, *([0] if kind == 3 else []))
        for tag, kind, value in entries) + struct.pack("<I", 0)
    return b"II*\0" + struct.pack("<I", 8) + directory + strip


def lzw_of_zeros(count: int) -> bytes:
    """GIF LZW data (8-bit codes) for `count` zero indices: each code one zero longer than the
    last, a clear code whenever the table is full."""
    clear, end = 256, 257
    codes = []
    width = 9
    while count > 0:
        codes.append((clear, width))
        width, next_code, length = 9, 258, 0
        while count > 0 and next_code < 4095:
            want = min(1 if length == 0 else length + 1, count)
            codes.append((0 if want == 1 else 258 + want - 2, width))
            if length > 0:
                next_code += 1
                if next_code == 1 << width and width < 12:
                    width += 1
            length = want
            count -= want
    codes.append((end, width))
    bits = nbits = 0
    packed = bytearray()
    for code, size in codes:
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            packed.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        packed.append(bits)
    blocks = b"".join(bytes([len(packed[at:at + 255])]) + packed[at:at + 255]
                      for at in range(0, len(packed), 255))
    return b"\x08" + blocks + b"\0"


def gif_of_frames(width: int, height: int, frames: int) -> bytes:
    palette = b"".join(bytes([value] * 3) for value in range(256))
    frame = b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + lzw_of_zeros(width * height)
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + palette +
            frame * frames + b";")


def jpeg_claiming(width: int, height: int, progressive: bool) -> bytes:
    """A 100 x 100 JPEG whose frame header claims width x height."""
    out = io.BytesIO()
    Image.new("RGB", (100, 100), (250, 250, 250)).save(out, "JPEG", quality=90,
                                                       progressive=progressive)
    data = bytearray(out.getvalue())
    at = data.index(b"\xff\xc2" if progressive else b"\xff\xc0")
    struct.pack_into(">HH", data, at + 5, height, width)
    return bytes(data)


folder = Path(sys.argv[1])
(folder / "bomb_400mp_grey.png").write_bytes(zero_png(20000, 20000, 8, 0))
(folder / "bomb_900mp_1bit.png").write_bytes(zero_png(30000, 30000, 1, 0))
(folder / "bomb_4300mp_1bit.png").write_bytes(zero_png(65535, 65535, 1, 0))
(folder / "photo_200mp_rgb.png").write_bytes(zero_png(16320, 12240, 8, 2))
(folder / "ppm_header_225mp_no_data.ppm").write_bytes(ppm_header_only(15000, 15000))
(folder / "tiff_225mp_uncompressed_4kb_strip.tif").write_bytes(
    tiff_cut_short(15000, 15000, 1, b"\0" * 4096))
(folder / "tiff_225mp_packbits_4kb_strip.tif").write_bytes(
    tiff_cut_short(15000, 15000, 32773, b"\x81\0" * 2048))
(folder / "gif_40_frames_of_16mp.gif").write_bytes(gif_of_frames(4000, 4000, 40))
(folder / "jpeg_baseline_frame_225mp_over_100x100.jpg").write_bytes(jpeg_claiming(15000, 15000, False))
(folder / "jpeg_progressive_frame_225mp_over_100x100.jpg").write_bytes(jpeg_claiming(15000, 15000, True))
