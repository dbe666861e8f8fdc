#!/usr/bin/python3
"""Draws samples/screenshot.png: a settings dialog of a text editor as it would look on screen.

    /usr/bin/python3 samples/make_screenshot.py
"""
import os

from PIL import Image, ImageDraw, ImageFont

FONTS = '/usr/share/fonts/truetype/dejavu/'
REGULAR = ImageFont.truetype(FONTS + 'DejaVuSans.ttf', 17)
BOLD = ImageFont.truetype(FONTS + 'DejaVuSans-Bold.ttf', 18)
TITLE = ImageFont.truetype(FONTS + 'DejaVuSans-Bold.ttf', 16)
MONO = ImageFont.truetype(FONTS + 'DejaVuSansMono.ttf', 16)

WIDTH, HEIGHT = 880, 560
INK = (34, 34, 38)
MUTED = (96, 100, 108)
ACCENT = (38, 104, 200)
SELECTION = (206, 224, 250)


def checkbox(draw, x, y, label, checked):
    draw.rounded_rectangle((x, y + 2, x + 18, y + 20), radius=4, outline=MUTED, width=2,
                           fill=ACCENT if checked else (255, 255, 255))
    if checked:
        draw.line((x + 4, y + 11, x + 8, y + 16, x + 15, y + 6), fill=(255, 255, 255), width=3)
    draw.text((x + 30, y), label, font=REGULAR, fill=INK)


def main():
    picture = Image.new('RGB', (WIDTH, HEIGHT), (246, 246, 248))
    draw = ImageDraw.Draw(picture)

    # Title bar with window buttons.
    draw.rectangle((0, 0, WIDTH, 40), fill=(226, 227, 231))
    for index, colour in enumerate(((237, 94, 87), (245, 190, 79), (98, 197, 84))):
        draw.ellipse((14 + index * 22, 13, 28 + index * 22, 27), fill=colour)
    draw.text((WIDTH // 2 - 90, 11), 'Editor Preferences', font=TITLE, fill=INK)

    # Sidebar.
    draw.rectangle((0, 41, 200, HEIGHT), fill=(236, 237, 241))
    for index, item in enumerate(('General', 'Appearance', 'Keyboard Shortcuts', 'Spelling', 'Updates')):
        top = 62 + index * 40
        if index == 1:
            draw.rounded_rectangle((10, top - 6, 190, top + 26), radius=6, fill=SELECTION)
        draw.text((22, top), item, font=REGULAR, fill=INK)

    # Main panel.
    left = 230
    draw.text((left, 60), 'Appearance', font=BOLD, fill=INK)
    draw.text((left, 98), 'Choose how documents look while you edit them.', font=REGULAR, fill=MUTED)

    draw.text((left, 146), 'Font family', font=REGULAR, fill=INK)
    draw.rounded_rectangle((left + 160, 140, left + 420, 172), radius=5, outline=(200, 202, 208),
                           fill=(255, 255, 255))
    draw.text((left + 172, 147), 'DejaVu Sans Mono', font=MONO, fill=INK)

    draw.text((left, 196), 'Font size', font=REGULAR, fill=INK)
    draw.rounded_rectangle((left + 160, 190, left + 240, 222), radius=5, outline=(200, 202, 208),
                           fill=(255, 255, 255))
    draw.text((left + 172, 197), '14 pt', font=REGULAR, fill=INK)

    checkbox(draw, left, 250, 'Show line numbers', True)
    checkbox(draw, left, 286, 'Wrap long lines at the window edge', True)
    checkbox(draw, left, 322, 'Highlight the current line', False)
    checkbox(draw, left, 358, 'Use dark theme after sunset', False)

    draw.text((left, 410), 'Changes apply to every open window.', font=REGULAR, fill=MUTED)

    # Buttons.
    draw.rounded_rectangle((WIDTH - 300, HEIGHT - 62, WIDTH - 180, HEIGHT - 26), radius=6,
                           outline=(190, 192, 198), fill=(255, 255, 255))
    draw.text((WIDTH - 272, HEIGHT - 54), 'Cancel', font=REGULAR, fill=INK)
    draw.rounded_rectangle((WIDTH - 164, HEIGHT - 62, WIDTH - 24, HEIGHT - 26), radius=6, fill=SELECTION)
    draw.text((WIDTH - 148, HEIGHT - 54), 'Save changes', font=BOLD, fill=(24, 70, 150))

    picture.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'screenshot.png'), optimize=True)


if __name__ == '__main__':
    main()
