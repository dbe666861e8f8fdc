#!/usr/bin/python3
"""Writes pictures stored the way phones store them, for the export's tests and benchmarks.

  make_phone_pictures.py grid SOURCE OUT.heic [options]
      A HEIC whose primary image is a grid of HEVC tiles (each tile encoded by heif-enc, that is
      x265), with the boxes a phone writes around it: the grid item and its `iref dimg` to the
      tiles, `ispe`, `colr` (the tiles' nclx; an ICC profile on the grid with --icc-from),
      `irot` and `imir` (--rotate, --mirror, in the order given), an Exif item (--exif-orientation)
      tied by `cdsc`, a thumbnail tied by `thmb`, and auxiliary images tied by `auxl` (--alpha, a
      depth map and an HDR gain map). SOURCE is any picture PIL reads; it is stored upright as
      the grid's pixels, and the transformations are only recorded.
  make_phone_pictures.py motion-jpeg SOURCE OUT.jpg
      A JPEG of SOURCE whose APP2 MPF index points at a second, smaller JPEG stored after the
      first one's end, followed by an MP4 clip, as a phone's motion photo.
  make_phone_pictures.py p3-jpeg SOURCE OUT.jpg
      A JPEG of SOURCE's pixels taken as sRGB and stored in Display P3 with the profile.

Needs heif-enc (Debian libheif-examples), the vips tools and Debian's python3-pil.
"""
import argparse
import concurrent.futures
import io
import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image

ALPHA_URN = b"urn:mpeg:hevc:2015:auxid:1"
DEPTH_URN = b"urn:mpeg:hevc:2015:auxid:2"
GAIN_MAP_URN = b"urn:com:apple:photo:2020:aux:hdrgainmap"


# --- reading the single images heif-enc writes


def child_boxes(data, start, end):
    """(type, payload start, box end) of each box between start and end."""
    while start + 8 <= end:
        size, kind = struct.unpack(">I4s", data[start:start + 8])
        header = 8
        if size == 1:
            size = struct.unpack(">Q", data[start + 8:start + 16])[0]
            header = 16
        elif size == 0:
            size = end - start
        yield kind, start + header, start + size
        start += size


def find_box(data, start, end, kind):
    for found, payload, box_end in child_boxes(data, start, end):
        if found == kind:
            return payload, box_end
    raise ValueError(f"no {kind!r} box")


def read_uint(data, offset, size):
    return int.from_bytes(data[offset:offset + size], "big") if size else 0


class CodedImage:
    """The primary image of a file heif-enc wrote: its hvcC and colr boxes, size and data."""

    def __init__(self, path):
        data = open(path, "rb").read()
        meta, meta_end = find_box(data, 0, len(data), b"meta")
        meta += 4  # version and flags
        pitm, _ = find_box(data, meta, meta_end, b"pitm")
        primary = struct.unpack(">H", data[pitm + 4:pitm + 6])[0]
        self.properties = self._properties(data, meta, meta_end, primary)
        self.hvcc = next(box for kind, box in self.properties if kind == b"hvcC")
        self.colours = [box for kind, box in self.properties if kind == b"colr"]
        ispe = next(box for kind, box in self.properties if kind == b"ispe")
        self.width, self.height = struct.unpack(">II", ispe[12:20])
        self.data = self._item_data(data, meta, meta_end, primary)

    @staticmethod
    def _properties(data, meta, meta_end, item):
        iprp, iprp_end = find_box(data, meta, meta_end, b"iprp")
        ipco, ipco_end = find_box(data, iprp, iprp_end, b"ipco")
        boxes = [(kind, data[payload - 8:end]) for kind, payload, end in
                 child_boxes(data, ipco, ipco_end)]
        ipma, _ = find_box(data, iprp, iprp_end, b"ipma")
        version, flags = data[ipma], read_uint(data, ipma + 1, 3)
        offset = ipma + 4
        count = read_uint(data, offset, 4)
        offset += 4
        for _ in range(count):
            id_size = 2 if version < 1 else 4
            item_id = read_uint(data, offset, id_size)
            offset += id_size
            associations = data[offset]
            offset += 1
            indices = []
            for _ in range(associations):
                if flags & 1:
                    indices.append(read_uint(data, offset, 2) & 0x7FFF)
                    offset += 2
                else:
                    indices.append(data[offset] & 0x7F)
                    offset += 1
            if item_id == item:
                return [boxes[index - 1] for index in indices]
        raise ValueError("the primary image has no properties")

    @staticmethod
    def _item_data(data, meta, meta_end, item):
        iloc, _ = find_box(data, meta, meta_end, b"iloc")
        version = data[iloc]
        offset_size, length_size = data[iloc + 4] >> 4, data[iloc + 4] & 15
        base_size, index_size = data[iloc + 5] >> 4, data[iloc + 5] & 15
        offset = iloc + 6
        count_size = 2 if version < 2 else 4
        count = read_uint(data, offset, count_size)
        offset += count_size
        for _ in range(count):
            item_id = read_uint(data, offset, count_size)
            offset += count_size
            if version in (1, 2):
                offset += 2  # construction method: heif-enc stores in the file (0)
            offset += 2  # data reference index
            base = read_uint(data, offset, base_size)
            offset += base_size
            extents = read_uint(data, offset, 2)
            offset += 2
            pieces = []
            for _ in range(extents):
                if version in (1, 2):
                    offset += index_size
                start = base + read_uint(data, offset, offset_size)
                offset += offset_size
                length = read_uint(data, offset, length_size)
                offset += length_size
                pieces.append(data[start:start + length])
            if item_id == item:
                return b"".join(pieces)
        raise ValueError("the primary image has no data")


def encode(picture, quality, folder, name):
    """The picture encoded by heif-enc (x265) as a single image. heif-enc stores a picture
    under 64 pixels on a side as a grid of one tile, so every picture here is at least that."""
    if min(picture.size) < 64:
        raise ValueError(f"{name}: {picture.size} is under 64 pixels on a side")
    source = os.path.join(folder, name + ".png")
    target = os.path.join(folder, name + ".heic")
    picture.save(source)
    subprocess.run(["heif-enc", "-q", str(quality), source, "-o", target], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return CodedImage(target)


# --- writing the grid file


def box(kind, payload):
    return struct.pack(">I4s", 8 + len(payload), kind) + payload


def full_box(kind, version, flags, payload):
    return box(kind, struct.pack(">I", (version << 24) | flags) + payload)


def ispe(width, height):
    return full_box(b"ispe", 0, 0, struct.pack(">II", width, height))


def auxc(urn):
    return full_box(b"auxC", 0, 0, urn + b"\0")


class HeifWriter:
    def __init__(self):
        self.properties = []  # property boxes, shared when equal
        self.items = []  # (id, type, [(property index, essential)], data, hidden)
        self.references = []  # (type, from id, [to ids])

    def property(self, content):
        if content not in self.properties:
            self.properties.append(content)
        return self.properties.index(content) + 1

    def item(self, kind, data, properties, hidden=False):
        item_id = len(self.items) + 1
        self.items.append(
            (item_id, kind, [(self.property(p), e) for p, e in properties], data, hidden))
        return item_id

    def coded(self, image, extra=()):
        props = [(image.hvcc, True), (ispe(image.width, image.height), False)]
        props += [(colour, False) for colour in image.colours]
        return self.item(b"hvc1", image.data, props + list(extra))

    def refer(self, kind, source, targets):
        self.references.append((kind, source, targets))

    def write(self, path, primary):
        hdlr = full_box(b"hdlr", 0, 0, b"\0" * 4 + b"pict" + b"\0" * 12 + b"\0")
        pitm = full_box(b"pitm", 0, 0, struct.pack(">H", primary))
        # Tiles are hidden items: only the grid is a picture of its own.
        infe = b"".join(full_box(b"infe", 2, 1 if hidden else 0,
                                 struct.pack(">HH4s", item_id, 0, kind) + b"\0")
                        for item_id, kind, _, _, hidden in self.items)
        iinf = full_box(b"iinf", 0, 0, struct.pack(">H", len(self.items)) + infe)
        iref = full_box(b"iref", 0, 0, b"".join(
            box(kind, struct.pack(">HH", source, len(targets)) +
                b"".join(struct.pack(">H", t) for t in targets))
            for kind, source, targets in self.references))
        ipco = box(b"ipco", b"".join(self.properties))
        wide = len(self.properties) > 127
        entries = b""
        for item_id, _, props, _, _ in self.items:
            entries += struct.pack(">HB", item_id, len(props))
            for index, essential in props:
                if wide:
                    entries += struct.pack(">H", (0x8000 if essential else 0) | index)
                else:
                    entries += struct.pack(">B", (0x80 if essential else 0) | index)
        ipma = full_box(b"ipma", 0, 1 if wide else 0,
                        struct.pack(">I", len(self.items)) + entries)
        iprp = box(b"iprp", ipco + ipma)

        def iloc(offsets):
            body = struct.pack(">BBH", 0x44, 0x00, len(self.items))
            for (item_id, _, _, data, _), start in zip(self.items, offsets):
                body += struct.pack(">HHHII", item_id, 0, 1, start, len(data))
            return full_box(b"iloc", 0, 0, body)

        ftyp = box(b"ftyp", b"heic" + struct.pack(">I", 0) + b"mif1heicmiaf")
        placeholder = box(b"meta", struct.pack(">I", 0) + hdlr + pitm +
                          iloc([0] * len(self.items)) + iinf + iref + iprp)
        start = len(ftyp) + len(placeholder) + 8
        offsets = []
        for _, _, _, data, _ in self.items:
            offsets.append(start)
            start += len(data)
        meta = box(b"meta", struct.pack(">I", 0) + hdlr + pitm + iloc(offsets) + iinf + iref +
                   iprp)
        mdat = box(b"mdat", b"".join(data for _, _, _, data, _ in self.items))
        with open(path, "wb") as out:
            out.write(ftyp + meta + mdat)


def exif_block(orientation):
    exif = Image.Exif()
    exif[0x0112] = orientation
    exif[0x010F] = "Phone maker"
    exif[0x0110] = "Phone model"
    tiff = exif.tobytes()
    if tiff.startswith(b"Exif\0\0"):
        tiff = tiff[6:]
    # The offset to the TIFF header, then "Exif\0\0" before it as phones write it.
    return struct.pack(">I", 6) + b"Exif\0\0" + tiff


def padded(picture, columns, rows, tile):
    """The picture on a canvas of whole tiles, its last column and row repeated outwards."""
    width, height = picture.size
    canvas = Image.new(picture.mode, (columns * tile, rows * tile))
    canvas.paste(picture, (0, 0))
    if columns * tile > width:
        strip = picture.crop((width - 1, 0, width, height))
        canvas.paste(strip.resize((columns * tile - width, height)), (width, 0))
    if rows * tile > height:
        strip = canvas.crop((0, height - 1, columns * tile, height))
        canvas.paste(strip.resize((columns * tile, rows * tile - height)), (0, height))
    return canvas


def write_grid(arguments):
    picture = Image.open(arguments.source)
    icc = picture.info.get("icc_profile") if arguments.icc_from is None else \
        Image.open(arguments.icc_from).info.get("icc_profile")
    alpha = picture.getchannel("A") if picture.mode == "RGBA" else None
    picture = picture.convert("RGB")
    width, height = picture.size
    tile = arguments.tile
    columns, rows = -(-width // tile), -(-height // tile)
    canvas = padded(picture, columns, rows, tile)

    with tempfile.TemporaryDirectory() as folder:
        with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
            tiles = list(pool.map(
                lambda index: encode(
                    canvas.crop(((index % columns) * tile, (index // columns) * tile,
                                 (index % columns + 1) * tile, (index // columns + 1) * tile)),
                    arguments.quality, folder, f"tile{index}"),
                range(columns * rows)))
            thumbnail = None
            if arguments.thumbnail:
                small = picture.copy()
                small.thumbnail((arguments.thumbnail, arguments.thumbnail))
                if arguments.thumbnail_colour:
                    small = Image.new("RGB", small.size, arguments.thumbnail_colour)
                thumbnail = encode(small, arguments.quality, folder, "thumbnail")
            auxiliaries = []
            if arguments.alpha:
                mask = alpha if alpha is not None else Image.linear_gradient("L").resize(
                    (width, height))
                auxiliaries.append((ALPHA_URN, encode(mask, arguments.quality, folder, "alpha")))
            if arguments.depth:
                depth = Image.radial_gradient("L").resize((max(64, width // 4), max(64, height // 4)))
                auxiliaries.append((DEPTH_URN, encode(depth, arguments.quality, folder, "depth")))
            if arguments.gain_map:
                gain = Image.linear_gradient("L").rotate(90).resize(
                    (max(64, width // 2), max(64, height // 2)))
                auxiliaries.append(
                    (GAIN_MAP_URN, encode(gain, arguments.quality, folder, "gain")))

    writer = HeifWriter()
    tile_ids = [writer.item(b"hvc1", image.data,
                            [(image.hvcc, True), (ispe(image.width, image.height), False)],
                            hidden=True)
                for image in tiles]
    large = width > 65535 or height > 65535
    descriptor = struct.pack(">BBBB", 0, 1 if large else 0, rows - 1, columns - 1) + \
        struct.pack(">II" if large else ">HH", width, height)
    grid_properties = [(ispe(width, height), False)]
    if icc:
        grid_properties.append((box(b"colr", b"prof" + icc), False))
    grid_properties += [(colour, False) for colour in tiles[0].colours]
    for transform in arguments.transforms:
        kind, value = transform
        grid_properties.append((box(kind, struct.pack(">B", value)), True))
    grid = writer.item(b"grid", descriptor, grid_properties)
    writer.refer(b"dimg", grid, tile_ids)
    if arguments.exif_orientation is not None:
        exif = writer.item(b"Exif", exif_block(arguments.exif_orientation), [])
        writer.refer(b"cdsc", exif, [grid])
    # The thumbnail and the auxiliary images are turned as the grid is (libheif drops an alpha
    # image whose turned size is not the grid's).
    transforms = [(box(kind, struct.pack(">B", value)), True)
                  for kind, value in arguments.transforms]
    if thumbnail is not None:
        writer.refer(b"thmb", writer.coded(thumbnail, transforms), [grid])
    for urn, image in auxiliaries:
        writer.refer(b"auxl", writer.coded(image, [(auxc(urn), True)] + transforms), [grid])
    writer.write(arguments.output, grid)


# --- JPEG files


def jpeg_bytes(picture, quality, **options):
    out = io.BytesIO()
    picture.save(out, "JPEG", quality=quality, **options)
    return out.getvalue()


def mpf_segment(first_size, second_size, second_offset):
    """An APP2 MPF index of two images; offsets count from the index's own TIFF header."""
    entries = struct.pack(">IIIHH", 0x20030000, first_size, 0, 0, 0) + \
        struct.pack(">IIIHH", 0x00020001, second_size, second_offset, 0, 0)
    fields = [(0xB000, 7, 4, b"0100"), (0xB001, 4, 1, struct.pack(">I", 2)),
              (0xB002, 7, len(entries), None)]
    ifd_size = 2 + 12 * len(fields) + 4
    data_offset = 8 + ifd_size
    ifd = struct.pack(">H", len(fields))
    for tag, kind, count, value in fields:
        if value is None:
            ifd += struct.pack(">HHII", tag, kind, count, data_offset)
        else:
            ifd += struct.pack(">HHI", tag, kind, count) + value
    ifd += struct.pack(">I", 0)
    tiff = b"MM\0\x2a" + struct.pack(">I", 8) + ifd + entries
    payload = b"MPF\0" + tiff
    return b"\xff\xe2" + struct.pack(">H", 2 + len(payload)) + payload


def write_motion_jpeg(arguments):
    picture = Image.open(arguments.source).convert("RGB")
    exif = Image.Exif()
    exif[0x010F] = "Phone maker"
    first = jpeg_bytes(picture, 90, exif=exif.tobytes())
    small = picture.copy()
    small.thumbnail((max(1, picture.width // 4), max(1, picture.height // 4)))
    second = jpeg_bytes(Image.new("RGB", small.size, (255, 0, 255)), 80)
    # The index goes right after SOI; the second image's offset is from the index's TIFF header
    # (4 bytes into the segment's payload, after "MPF\0").
    segment = mpf_segment(0, 0, 0)
    tiff_start = 2 + 4 + 4
    first_size = len(first) + len(segment)
    segment = mpf_segment(first_size, len(second), first_size - tiff_start)
    primary = first[:2] + segment + first[2:]
    clip = box(b"ftyp", b"mp42" + struct.pack(">I", 0) + b"isommp42") + \
        box(b"mdat", bytes(range(256)) * 16)
    with open(arguments.output, "wb") as out:
        out.write(primary + second + clip)


def write_p3_jpeg(arguments):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "source.png")
        Image.open(arguments.source).convert("RGB").save(source)
        subprocess.run(["vips", "icc_transform", source, arguments.output + "[Q=92]", "p3",
                        "--input-profile", "srgb", "--embedded"], check=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    commands = parser.add_subparsers(dest="command", required=True)
    grid = commands.add_parser("grid")
    grid.add_argument("source")
    grid.add_argument("output")
    grid.add_argument("--tile", type=int, default=512)
    grid.add_argument("--quality", type=int, default=50)
    grid.add_argument("--jobs", type=int, default=4)
    grid.add_argument("--rotate", type=int, dest="transforms", action="append",
                      default=[], metavar="QUARTERS")
    grid.add_argument("--mirror", type=int, dest="mirrors", action="append", default=[],
                      metavar="AXIS")
    grid.add_argument("--exif-orientation", type=int)
    grid.add_argument("--thumbnail", type=int, metavar="LONGER_SIDE")
    grid.add_argument("--thumbnail-colour", help="a flat thumbnail of this colour")
    grid.add_argument("--icc-from", help="a picture whose ICC profile the grid carries")
    grid.add_argument("--alpha", action="store_true")
    grid.add_argument("--depth", action="store_true")
    grid.add_argument("--gain-map", action="store_true")
    for name in ("motion-jpeg", "p3-jpeg"):
        command = commands.add_parser(name)
        command.add_argument("source")
        command.add_argument("output")
    arguments = parser.parse_args()
    if arguments.command == "grid":
        # irot and imir in the order they were given on the command line.
        order = []
        rotations, mirrors = iter(arguments.transforms), iter(arguments.mirrors)
        for word in sys.argv[1:]:
            if word == "--rotate":
                order.append((b"irot", next(rotations) & 3))
            elif word == "--mirror":
                order.append((b"imir", next(mirrors) & 1))
        arguments.transforms = order
        write_grid(arguments)
    elif arguments.command == "motion-jpeg":
        write_motion_jpeg(arguments)
    else:
        write_p3_jpeg(arguments)


if __name__ == "__main__":
    main()
