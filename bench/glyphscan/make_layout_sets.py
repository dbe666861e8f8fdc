#!/usr/bin/python3
"""Draws the benchmark's layout sets, each picture beside its known text.

    /usr/bin/python3 bench/glyphscan/make_layout_sets.py OUTPUT_DIR

writes OUTPUT_DIR/<set>/<stem>.{png,jpg} with <stem>.gt.txt (one text line per line, in reading
order), for ../shared/tools/ocr_eval.py. Every set comes in two halves drawn from different
seeds: <set>_tune, the pictures the engine's choices may be tried on, and <set>_held, the ones
its figures are reported on.

- layout_screens: terminal listings (ls -l, ps, df), tables, code beside its line numbers,
  settings dialogs and lists of software with short names, at 1x (11-16 px text) and 2x, light
  and dark.
- layout_tilted: printed pages and tables tilted -15 to +15 degrees.
- layout_upright: the same pages and tables as layout_tilted, upright.
- layout_photos: the screens and pages as a phone photographs them (perspective, uneven light,
  blur, noise, JPEG quality 60-80).
- layout_turned: screens, pages and photos stored turned by 90, 180 or 270 degrees.

Text is drawn in the Debian fonts DejaVu, URW, Noto, Liberation and FreeFont. Rows are read left
to right and top to bottom, and nothing stands beside a column of running text, so the reading
order of the known text is not a matter of taste. Output is the same on every run.
"""
import os
import random
import sys

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_ocr_sets as drawn  # noqa: E402

TRUETYPE = '/usr/share/fonts/truetype/'
URW = '/usr/share/fonts/opentype/urw-base35/'
drawn.FACES = {
    'sans': [TRUETYPE + 'dejavu/DejaVuSans.ttf', URW + 'NimbusSans-Regular.otf',
             TRUETYPE + 'noto/NotoSans-Regular.ttf', TRUETYPE + 'liberation/LiberationSans-Regular.ttf',
             TRUETYPE + 'freefont/FreeSans.ttf'],
    'sans-bold': [TRUETYPE + 'dejavu/DejaVuSans-Bold.ttf', TRUETYPE + 'noto/NotoSans-Bold.ttf',
                  TRUETYPE + 'liberation/LiberationSans-Bold.ttf', TRUETYPE + 'freefont/FreeSansBold.ttf'],
    'serif': [TRUETYPE + 'dejavu/DejaVuSerif.ttf', URW + 'NimbusRoman-Regular.otf',
              TRUETYPE + 'noto/NotoSerif-Regular.ttf', TRUETYPE + 'liberation/LiberationSerif-Regular.ttf',
              TRUETYPE + 'freefont/FreeSerif.ttf'],
    'serif-bold': [TRUETYPE + 'dejavu/DejaVuSerif-Bold.ttf', TRUETYPE + 'noto/NotoSerif-Bold.ttf',
                   TRUETYPE + 'liberation/LiberationSerif-Bold.ttf'],
    'mono': [TRUETYPE + 'dejavu/DejaVuSansMono.ttf', URW + 'NimbusMonoPS-Regular.otf',
             TRUETYPE + 'noto/NotoSansMono-Regular.ttf', TRUETYPE + 'liberation/LiberationMono-Regular.ttf',
             TRUETYPE + 'freefont/FreeMono.ttf'],
    'mono-bold': [TRUETYPE + 'dejavu/DejaVuSansMono-Bold.ttf', TRUETYPE + 'noto/NotoSansMono-Bold.ttf',
                  TRUETYPE + 'liberation/LiberationMono-Bold.ttf'],
}
font = drawn.font
Canvas = drawn.Canvas

USERS = ('root', 'user', 'www-data', 'postgres', 'daemon')
MONTHS = ('Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec')
PACKAGES = (('git', 'fast, scalable, distributed revision control system'),
            ('cmake', 'cross-platform, open-source make system'), ('vim', 'Vi IMproved, an editor'),
            ('curl', 'command line tool for transferring data with URL syntax'),
            ('make', 'utility for directing compilation'), ('gcc', 'GNU C compiler'),
            ('zsh', 'shell with lots of features'), ('htop', 'interactive processes viewer'),
            ('tree', 'displays an indented directory tree'), ('jq', 'lightweight JSON processor'),
            ('rsync', 'fast, versatile, remote file-copying tool'), ('tmux', 'terminal multiplexer'),
            ('gdb', 'GNU Debugger'), ('less', 'pager program similar to more'),
            ('wget', 'retrieves files from the web'), ('ninja', 'small build system'))
CODE = ('import os', 'import sys', '', 'def read_settings(path):', '    """Reads the settings file."""',
        '    values = {}', '    with open(path) as source:', '        for line in source:',
        '            key, _, value = line.partition("=")', '            values[key.strip()] = value.strip()',
        '    return values', '', 'def main():', '    settings = read_settings(sys.argv[1])',
        '    for key in sorted(settings):', '        print(key, settings[key])', '    return 0', '',
        'if __name__ == "__main__":', '    sys.exit(main())')


def prompt_line(canvas, x, y, face, colours, command):
    prompt = 'user@desktop:~$'
    canvas.text((x, y), f'{prompt} {command}', face, colours['accent'])
    canvas.line(prompt, command)


def rows_of_columns(canvas, x, y, step, face, colours, rows, limit):
    """Draws rows of monospaced columns, padded as a terminal pads them."""
    widths = [max(len(row[column]) for row in rows) for column in range(len(rows[0]))]
    for row in rows:
        if y > limit:
            break
        text = '  '.join(cell.rjust(width) if cell[:1].isdigit() else cell.ljust(width)
                         for cell, width in zip(row, widths))
        canvas.text((x, y), text.rstrip(), face, colours['text'])
        canvas.line(*row)
        y += step
    return y


def terminal_listing(canvas, rng, colours, scale, size):
    width, height = canvas.image.size
    top = drawn.window_chrome(canvas, rng, colours, 'user@desktop: ~', scale)
    face = font(rng, 'mono', int(size * scale))
    step = int(size * scale * rng.uniform(1.15, 1.35))
    x, y = int(10 * scale), top + int(8 * scale)
    kind = rng.choice(('ls', 'ps', 'df'))
    if kind == 'ls':
        prompt_line(canvas, x, y, face, colours, 'ls -l /etc')
        rows = [['-rw-r--r--' if rng.random() < 0.8 else 'drwxr-xr-x', str(rng.randint(1, 3)),
                 rng.choice(USERS[:2]), rng.choice(USERS[:2]), str(rng.randint(20, 99999)),
                 rng.choice(MONTHS), str(rng.randint(1, 28)), f'{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}',
                 name] for name in rng.sample(drawn.FILES + tuple(p for p, _ in PACKAGES), 28)]
        rows.insert(0, ['total', str(rng.randint(100, 900))])
        rows[0] += [''] * 7
    elif kind == 'ps':
        prompt_line(canvas, x, y, face, colours, 'ps aux')
        commands = ('/sbin/init', 'sshd', 'bash', 'python3 server.py', 'nginx', 'cron', 'postgres',
                    'vim notes.txt', 'htop', 'top', 'dbus-daemon', 'Xorg', 'sleep 60', 'make -j4')
        rows = [['USER', 'PID', '%CPU', '%MEM', 'STAT', 'START', 'TIME', 'COMMAND']]
        rows += [[rng.choice(USERS), str(rng.randint(1, 32000)), f'{rng.uniform(0, 40):.1f}',
                  f'{rng.uniform(0, 9):.1f}', rng.choice(('S', 'Ss', 'R', 'Sl')),
                  f'{rng.randint(0, 23):02d}:{rng.randint(0, 59):02d}', f'0:{rng.randint(0, 59):02d}',
                  rng.choice(commands)] for _ in range(26)]
    else:
        prompt_line(canvas, x, y, face, colours, 'df -h')
        mounts = ('/', '/boot', '/home', '/var', '/tmp', '/srv', '/mnt/backup', '/media/usb', '/opt')
        rows = [['Filesystem', 'Size', 'Used', 'Avail', 'Use%', 'Mounted on']]
        for index, mount in enumerate(mounts):
            rows.append([f'/dev/sd{"abc"[index % 3]}{index + 1}', f'{rng.randint(1, 900)}G',
                         f'{rng.randint(1, 400)}G', f'{rng.randint(1, 400)}G', f'{rng.randint(1, 99)}%', mount])
        rows += [['tmpfs', f'{rng.randint(1, 16)}G', '0', f'{rng.randint(1, 16)}G', '0%', '/dev/shm']]
    y = rows_of_columns(canvas, x, y + step, step, face, colours, [[c for c in r] for r in rows],
                        height - 2 * step)
    # The terminal's lines keep their empty cells out of the known text.
    canvas.lines = [' '.join(line.split()) for line in canvas.lines]


def table(canvas, rng, colours, scale, size):
    width, height = canvas.image.size
    top = drawn.window_chrome(canvas, rng, colours, 'Orders - Spreadsheet', scale)
    face = font(rng, 'sans', int(size * scale))
    bold = font(rng, 'sans-bold', int(size * scale))
    header = ['Order', 'Customer', 'City', 'Items', 'Total', 'Status']
    cities = ('Berlin', 'Lyon', 'Porto', 'Graz', 'Leeds', 'Turin', 'Ghent', 'Basel')
    rows = [[f'#{rng.randint(1000, 9999)}', rng.choice(drawn.NAMES), rng.choice(cities),
             str(rng.randint(1, 12)), f'{rng.randint(5, 900)}.{rng.randint(0, 99):02d}',
             rng.choice(('Paid', 'Sent', 'Open', 'Returned'))] for _ in range(30)]
    columns = [int(c * scale) for c in (90, 130, 150, 100, 90, 110)]
    step = int(size * scale * rng.uniform(1.7, 2.2))
    y = top + int(20 * scale)
    for index, row in enumerate([header] + rows):
        if y > height - 2 * step:
            break
        if index % 2 == 1:
            canvas.draw.rectangle((int(20 * scale), y - step // 4, int(20 * scale) + sum(columns) * 2, y + step * 3 // 4),
                                  fill=colours['panel'])
        x = int(30 * scale)
        for cell, column in zip(row, columns):
            canvas.text((x, y), cell, bold if index == 0 else face, colours['text'])
            x += column * 2
        canvas.draw.line((int(20 * scale), y + step * 3 // 4, int(20 * scale) + sum(columns) * 2,
                          y + step * 3 // 4), fill=colours['line'])
        canvas.line(*row)
        y += step


def numbered_code(canvas, rng, colours, scale, size):
    width, height = canvas.image.size
    top = drawn.window_chrome(canvas, rng, colours, 'settings.py - Editor', scale)
    face = font(rng, 'mono', int(size * scale))
    step = int(size * scale * rng.uniform(1.3, 1.5))
    y = top + int(12 * scale)
    gutter = int(size * scale * 3)
    canvas.draw.rectangle((0, top, gutter + int(8 * scale), height), fill=colours['panel'])
    start = rng.randint(1, 90)
    for index, text in enumerate(CODE * 2):
        if y > height - 2 * step:
            break
        number = str(start + index)
        canvas.text((gutter, y), number, face, colours['muted'], 'ra')
        if text:
            canvas.text((gutter + int(20 * scale), y), text, face, colours['text'])
        canvas.line(number, text)
        y += step


def software_list(canvas, rng, colours, scale, size):
    width, height = canvas.image.size
    top = drawn.window_chrome(canvas, rng, colours, 'Software', scale)
    face = font(rng, 'sans', int(size * scale))
    bold = font(rng, 'sans-bold', int(size * scale * 1.1))
    step = int(size * scale * 2.2)
    y = top + int(20 * scale)
    for name, description in rng.sample(PACKAGES, len(PACKAGES)):
        if y > height - 2 * step:
            break
        canvas.text((int(40 * scale), y), name, bold, colours['text'])
        canvas.line(name)
        if rng.random() < 0.5:
            y += int(size * scale * 1.4)
            canvas.text((int(40 * scale), y), description, face, colours['muted'])
            canvas.line(description)
        y += step


def settings_dialog(canvas, rng, colours, scale, size):
    drawn.settings(canvas, rng, colours, scale * size / 15)


SCREENS = (terminal_listing, table, numbered_code, software_list, settings_dialog)


def screen(rng, kind, theme, scale):
    colours = drawn.LIGHT if theme == 'light' else drawn.DARK
    size = rng.randint(11, 16)
    width, height = rng.choice(((1280, 800), (1440, 900), (1920, 1080)))
    canvas = Canvas((width * scale, height * scale), colours['bg'])
    kind(canvas, rng, colours, scale, size)
    return canvas


def tilted(rng, degrees):
    document = drawn.page(rng) if rng.random() < 0.7 else table_page(rng)
    document.image = document.image.rotate(-degrees, Image.BICUBIC, expand=True, fillcolor=(255, 255, 255))
    return document


def table_page(rng):
    canvas = Canvas((1240, 1754), (255, 255, 255))
    table(canvas, rng, drawn.LIGHT, 1, rng.randint(18, 32))
    return canvas


def main():
    output = sys.argv[1]
    for half in ('tune', 'held'):
        for index in range(14):
            rng = random.Random(f'screen-{half}-{index}')
            kind = SCREENS[index % len(SCREENS)]
            theme, scale = ('light', 'dark')[index % 2], 1 + (index // 2) % 2
            shot = screen(rng, kind, theme, scale)
            drawn.save(os.path.join(output, f'layout_screens_{half}'),
                       f'{index:02d}_{kind.__name__}_{theme}_{scale}x', shot.image, shot.lines,
                       optimize=True)
        for index, degrees in enumerate((-15, -10, -6, -4, -2, 3, 5, 8, 12, 15)):
            rng = random.Random(f'tilted-{half}-{index}')
            degrees += rng.uniform(-0.8, 0.8)
            document = tilted(rng, degrees)
            drawn.save(os.path.join(output, f'layout_tilted_{half}'), f'{index:02d}_{degrees:+.1f}',
                       document.image, document.lines, optimize=True)
            # The same page upright, drawn from the same draws: the order a tilted page must
            # be read in is the one its upright twin is read in.
            rng = random.Random(f'tilted-{half}-{index}')
            rng.uniform(-0.8, 0.8)
            document = tilted(rng, 0.0)
            drawn.save(os.path.join(output, f'layout_upright_{half}'), f'{index:02d}',
                       document.image, document.lines, optimize=True)
        for index in range(8):
            rng = random.Random(f'photo-{half}-{index}')
            if index % 2 == 0:
                document = screen(rng, SCREENS[index // 2 % len(SCREENS)], rng.choice(('light', 'dark')), 1)
                picture = drawn.photograph(rng, document, (2016, 1512), screen=True)
            else:
                document = tilted(rng, rng.uniform(-8, 8))
                picture = drawn.photograph(rng, document, (1512, 2016))
            drawn.save(os.path.join(output, f'layout_photos_{half}'), f'{index:02d}', picture,
                       document.lines, quality=rng.randint(60, 80))
        for index in range(12):
            rng = random.Random(f'turned-{half}-{index}')
            turn = (Image.Transpose.ROTATE_90, Image.Transpose.ROTATE_180,
                    Image.Transpose.ROTATE_270)[index % 3]
            if index % 3 == 2 and index >= 6:
                document = drawn.page(rng)
            else:
                document = screen(rng, SCREENS[index % len(SCREENS)], rng.choice(('light', 'dark')),
                                  1 + index % 2)
            drawn.save(os.path.join(output, f'layout_turned_{half}'),
                       f'{index:02d}_{(index % 3 + 1) * 90}', document.image.transpose(turn),
                       document.lines, optimize=True)


if __name__ == '__main__':
    main()
