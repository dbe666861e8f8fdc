#!/usr/bin/python3
"""Character error rate and processor time per language on the drawn language pages.

    /usr/bin/python3 bench/glyphscan/language_pages.py GLYPHSCAN [--jobs N | --cores LIST] [--only PATTERN]
        [--split tune|report] [--texts] [--upside-down]

Draws the pages (draw_language_pages.py) into a scratch folder, then reads each one with
GLYPHSCAN and with `tesseract -l <the page's language model>` (OMP_THREAD_LIMIT=1), each
pinned to one core with taskset (job i on core i, or on the i-th of --cores). Scoring as languages.py: NFKC, white space
folded, left out for Chinese, Japanese, Korean and Thai; a second CER keeps the spaces of those
too (a space a model puts between every two characters is in the text the user gets). Prints
one row per picture, then per language and split the mean CERs of both and the ratio of their
summed processor times, then per split the drawn and the photographed pages apart. With --upside-down every page is turned
over (180 degrees) before it is read, with the same truth: the `tesseract` command does not
turn pages, its figures there are no reference.
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from languages import edits, normalise, text_of  # noqa: E402

DRAW = os.path.join(HERE, 'draw_language_pages.py')
# The right model for each language: its language data (Debian tesseract-ocr-<lang>).
MODELS = {'en': 'eng', 'de': 'deu', 'fr': 'fra', 'es': 'spa', 'pt': 'por', 'it': 'ita',
          'nl': 'nld', 'pl': 'pol', 'cs': 'ces', 'tr': 'tur', 'vi': 'vie', 'ru': 'rus',
          'uk': 'ukr', 'el': 'ell', 'zh': 'chi_sim', 'zh_tw': 'chi_tra', 'ja': 'jpn',
          'ko': 'kor', 'ar': 'ara', 'he': 'heb', 'hi': 'hin', 'th': 'tha',
          'mixed': 'eng+rus+chi_tra+jpn+ell'}
NO_SPACES = {'zh', 'zh_tw', 'ja', 'ko', 'th'}
# How the kinds of pictures are summed up; pages, dark pages, headings, mixed pages and dialogs
# are drawn.
KIND_GROUPS = {'photo': 'photographed', 'lines': 'two lines drawn',
               'lines_photo': 'two lines photographed'}


def cer(truth, seen, language):
    """The character error rate, spaces left out where the language writes none."""
    key = 'zh' if language in NO_SPACES else 'en'
    expected = normalise(truth, key)
    return edits(expected, normalise(seen, key)) / max(1, len(expected))


def run_one(glyphscan, folder, row, core):
    name, split, language = row[0], row[1], row[2]
    path = os.path.join(folder, name + '.png')
    truth = open(os.path.join(folder, name + '.txt'), encoding='utf-8').read()
    env = dict(os.environ, OMP_THREAD_LIMIT='1')
    results = []
    for command in ([glyphscan, path], ['tesseract', path, '-', '-l', MODELS[language]]):
        start = time.monotonic()
        process = subprocess.Popen(['taskset', '-c', str(core)] + command,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        stdout = process.stdout.read()
        _, _, usage = os.wait4(process.pid, 0)
        wall = time.monotonic() - start
        text = text_of(stdout.decode('utf-8', 'replace'))
        results.append((cer(truth, text, language), usage.ru_utime + usage.ru_stime, wall, text,
                        cer(truth, text, 'en')))
    return row, results


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('glyphscan')
    parser.add_argument('--jobs', type=int, default=3)
    parser.add_argument('--cores', default='',
                        help='comma-separated cores to pin the jobs to (default 0 to jobs - 1)')
    parser.add_argument('--only', default='', help='a pattern the picture names must match')
    parser.add_argument('--split', default='', help='tune or report: that split alone')
    parser.add_argument('--texts', action='store_true', help='print what glyphscan read')
    parser.add_argument('--upside-down', action='store_true',
                        help='turn every page over before reading it')
    options = parser.parse_args()
    cores = [int(core) for core in options.cores.split(',')] if options.cores else \
        list(range(options.jobs))
    options.jobs = len(cores)
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run(['/usr/bin/python3', DRAW, scratch], check=True)
        rows = [line.rstrip('\n').split('\t')
                for line in open(os.path.join(scratch, 'pages.tsv'), encoding='utf-8')]
        rows = [row for row in rows if re.search(options.only, row[0]) and
                (not options.split or row[1] == options.split)]
        if options.upside_down:
            from PIL import Image
            for row in rows:
                path = os.path.join(scratch, row[0] + '.png')
                Image.open(path).rotate(180).save(path)
        with ThreadPoolExecutor(options.jobs) as pool:
            futures = [pool.submit(run_one, options.glyphscan, scratch, row, cores[index % len(cores)])
                       for index, row in enumerate(rows)]
            done = [future.result() for future in futures]
    print('picture\tsplit\tfont\tsize\tkind\tglyphscan CER\ttesseract CER\tglyphscan cpu s\t'
          'tesseract cpu s\tglyphscan wall s\ttesseract wall s\tglyphscan CER with spaces\t'
          'tesseract CER with spaces')
    summary = {}
    kinds = {}
    for row, ((g_cer, g_cpu, g_wall, text, g_spaced), (t_cer, t_cpu, t_wall, _, t_spaced)) in done:
        print('%s\t%s\t%s\t%s\t%s\t%.3f\t%.3f\t%.2f\t%.2f\t%.2f\t%.2f\t%.3f\t%.3f' % (
            row[0], row[1], row[3], row[4], row[5], g_cer, t_cer, g_cpu, t_cpu, g_wall, t_wall,
            g_spaced, t_spaced))
        if options.texts:
            print('    ' + text.replace('\n', ' | '))
        values = (1, g_cer, t_cer, g_cpu, t_cpu, g_spaced, t_spaced)
        entry = summary.setdefault((row[1], row[2]), [0] * len(values))
        kind = kinds.setdefault((row[1], KIND_GROUPS.get(row[5], 'drawn')), [0] * len(values))
        for index, value in enumerate(values):
            entry[index] += value
            kind[index] += value
    print()
    spaced = '\tglyphscan CER with spaces\ttesseract -l CER with spaces'
    print('split\tlanguage\tpictures\tglyphscan CER\ttesseract -l CER\tcpu ratio' + spaced)
    totals = {}
    for (split, language), entry in sorted(summary.items()):
        count, g, t, gc, tc, gs, ts = entry
        print('%s\t%s\t%d\t%.3f\t%.3f\t%.2f\t%.3f\t%.3f' % (
            split, language, count, g / count, t / count, gc / tc if tc else 0.0, gs / count,
            ts / count))
        total = totals.setdefault(split, [0] * len(entry))
        for index, value in enumerate(entry):
            total[index] += value
    for split, (count, g, t, gc, tc, gs, ts) in sorted(totals.items()):
        print('%s\tall\t%d\t%.3f\t%.3f\t%.2f\t%.3f\t%.3f' % (
            split, count, g / count, t / count, gc / tc, gs / count, ts / count))
    print()
    print('split\tpages\tpictures\tglyphscan CER\ttesseract -l CER\tcpu ratio' + spaced)
    for (split, kind), (count, g, t, gc, tc, gs, ts) in sorted(kinds.items()):
        print('%s\t%s\t%d\t%.3f\t%.3f\t%.2f\t%.3f\t%.3f' % (
            split, kind, count, g / count, t / count, gc / tc if tc else 0.0, gs / count,
            ts / count))


if __name__ == '__main__':
    main()
