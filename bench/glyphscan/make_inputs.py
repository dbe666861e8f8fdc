#!/usr/bin/python3
"""Draws the larger benchmark pictures into a folder (they are too big to keep in the repository).

    /usr/bin/python3 bench/glyphscan/make_inputs.py OUTPUT_DIR
writes OUTPUT_DIR/fullhd_editor.png (1920 x 1080 text editor screenshot) and
OUTPUT_DIR/photo_4000x3000.jpg (a noisy, photo-like scene with a sign and a poster).
"""
import os
import random
import sys

import numpy
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONTS = '/usr/share/fonts/truetype/dejavu/'
WORDS = ('the quick brown fox jumps over lazy dogs while seven wizards box and quietly judge '
         'every page of text that runs across this window until the line ends').split()


def editor_screenshot(path):
    random.seed(7)
    mono = ImageFont.truetype(FONTS + 'DejaVuSansMono.ttf', 16)
    ui = ImageFont.truetype(FONTS + 'DejaVuSans.ttf', 15)
    picture = Image.new('RGB', (1920, 1080), (250, 250, 250))
    draw = ImageDraw.Draw(picture)
    draw.rectangle((0, 0, 1920, 34), fill=(228, 229, 233))
    draw.text((860, 8), 'notes.txt - Text Editor', font=ui, fill=(30, 30, 30))
    draw.rectangle((0, 35, 260, 1080), fill=(238, 239, 243))
    for index in range(24):
        draw.text((18, 52 + index * 26), f'chapter_{index + 1:02d}.txt', font=ui, fill=(40, 40, 40))
    for row in range(44):
        top = 48 + row * 23
        draw.text((276, top), f'{row + 1:3d}', font=mono, fill=(150, 150, 150))
        line = ' '.join(random.choice(WORDS) for _ in range(random.randint(6, 16)))
        draw.text((320, top), line.capitalize() + '.', font=mono, fill=(25, 25, 25))
    picture.save(path, optimize=True)


def photo_like(path):
    rng = numpy.random.default_rng(11)
    height, width = 3000, 4000
    rows = numpy.linspace(0, 1, height)[:, None]
    columns = numpy.linspace(0, 1, width)[None, :]
    channels = (90 + 100 * rows + 30 * columns, 110 + 60 * rows, 140 - 50 * columns)
    base = numpy.stack([numpy.broadcast_to(channel, (height, width)) for channel in channels], axis=2)
    noise = rng.normal(0, 18, (height, width, 3))
    picture = Image.fromarray(numpy.clip(base + noise, 0, 255).astype(numpy.uint8), 'RGB')
    picture = picture.filter(ImageFilter.GaussianBlur(1.2))
    draw = ImageDraw.Draw(picture)
    sign = ImageFont.truetype(FONTS + 'DejaVuSans-Bold.ttf', 150)
    poster = ImageFont.truetype(FONTS + 'DejaVuSerif.ttf', 70)
    draw.rectangle((600, 500, 2900, 900), fill=(235, 235, 228))
    draw.text((680, 600), 'CENTRAL STATION', font=sign, fill=(20, 40, 90))
    draw.rectangle((2400, 1500, 3700, 2600), fill=(245, 240, 225))
    for index, line in enumerate(('Summer concert', 'in the park', 'Saturday at eight', 'Free entry')):
        draw.text((2480, 1580 + index * 120), line, font=poster, fill=(60, 20, 20))
    picture.save(path, quality=88)


def main():
    output = sys.argv[1]
    os.makedirs(output, exist_ok=True)
    editor_screenshot(os.path.join(output, 'fullhd_editor.png'))
    photo_like(os.path.join(output, 'photo_4000x3000.jpg'))


if __name__ == '__main__':
    main()
