#!/usr/bin/python3
"""What pictures that read as nothing read as: random crops of the street scenes.

    /usr/bin/python3 bench/glyphscan/unsure_crops.py BEFORE AFTER [--crops 300] [--jobs 14]

Cuts --crops random pieces (300 to 700 x 220 to 500 px, two per scene, seed 7) out of
../shared/data/ocr/scenes_icdar15_train, reads each with the glyphscan BEFORE and, where BEFORE
gives no token, with AFTER, one core each. Prints how many crops BEFORE reads as nothing and
the tokens AFTER gives those (the crops have no truth: whether a token is a word of the picture
is told by looking at it; the crops are kept in the printed folder).
"""
import argparse
import glob
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, '..', '..', '..', 'shared', 'data', 'ocr', 'scenes_icdar15_train')


def crops(folder, count):
    from PIL import Image  # Debian's python3-pil
    import random
    random.seed(7)
    paths = []
    for scene in sorted(glob.glob(os.path.join(SCENES, '*.jpg'))):
        picture = Image.open(scene).convert('RGB')
        for _ in range(2):
            if len(paths) == count:
                return paths
            width, height = random.randint(300, 700), random.randint(220, 500)
            left = random.randint(0, picture.width - width)
            top = random.randint(0, picture.height - height)
            path = os.path.join(folder, 'c%03d.jpg' % len(paths))
            picture.crop((left, top, left + width, top + height)).save(path, quality=90)
            paths.append(path)
    return paths


def tokens(glyphscan, path, core):
    out = subprocess.run(['taskset', '-c', str(core), glyphscan, path], capture_output=True,
                         text=True).stdout
    try:
        return json.loads(out)['tokens']
    except (ValueError, KeyError):
        return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('before')
    parser.add_argument('after')
    parser.add_argument('--crops', type=int, default=300)
    parser.add_argument('--jobs', type=int, default=14)
    arguments = parser.parse_args()
    if not os.path.isdir(SCENES):
        sys.exit('no ' + SCENES)
    folder = tempfile.mkdtemp(prefix='unsure-crops-')
    paths = crops(folder, arguments.crops)
    cores = [1 + index % arguments.jobs for index in range(len(paths))]
    with ThreadPoolExecutor(arguments.jobs) as pool:
        before = list(pool.map(lambda item: tokens(arguments.before, *item), zip(paths, cores)))
        empty = [path for path, found in zip(paths, before) if found == []]
        after = list(pool.map(lambda item: tokens(arguments.after, *item), zip(empty, cores)))
    print(f'crops in {folder}: {len(paths)}, read as nothing by {arguments.before}: {len(empty)}')
    read = 0
    for path, found in zip(empty, after):
        if found:
            read += 1
            texts = ' | '.join('%s (%.2f)' % (token['text'], token['confidence']) for token in found)
            print(f'{os.path.basename(path)}: {texts}')
    print(f'read by {arguments.after}: {read}, still nothing: {len(empty) - read}')


if __name__ == '__main__':
    main()
