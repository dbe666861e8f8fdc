#!/usr/bin/python3
"""Whether two glyphscan builds give the same documents, byte for byte, on the same pictures.

    /usr/bin/python3 bench/glyphscan/same_documents.py OLD_BINARY NEW_BINARY [FOLDER ...]

Default folders: every public OCR set of ../shared/data/ocr the OCR sets benchmark reads
(docs_tesseract, docs_scribe, receipts_sroie, photos_mmocr) and our own sets drawn into
build/bench/ocr_sets by ocr_sets.sh. Each picture is read by each build; its standard output,
standard error and exit status are compared. Pictures whose run differs are listed; the exit
status is 1 when any does.
"""
import os
import subprocess
import sys

EXTENSIONS = ('.png', '.jpg', '.jpeg', '.tif', '.tiff')
PUBLIC_SETS = ('docs_tesseract', 'docs_scribe', 'receipts_sroie', 'photos_mmocr')
OWN_SETS = ('screenshots_light', 'screenshots_dark', 'photo_pages', 'photo_receipts',
            'photo_screens')


def run(binary, picture):
    done = subprocess.run([binary, picture], capture_output=True, check=False)
    return done.stdout, done.stderr, done.returncode


def main():
    old, new = sys.argv[1:3]
    here = os.path.dirname(os.path.abspath(__file__))
    shared = os.path.join(here, '..', '..', '..', 'shared', 'data', 'ocr')
    own = os.path.join(here, '..', '..', 'build', 'bench', 'ocr_sets')
    folders = sys.argv[3:] or ([os.path.join(shared, name) for name in PUBLIC_SETS] +
                               [os.path.join(own, name) for name in OWN_SETS])
    count = 0
    differing = 0
    for folder in folders:
        for name in sorted(os.listdir(folder)):
            if not name.lower().endswith(EXTENSIONS):
                continue
            picture = os.path.join(folder, name)
            before, after = run(old, picture), run(new, picture)
            count += 1
            if before != after:
                differing += 1
                parts = [part for part, index in (('stdout', 0), ('stderr', 1), ('status', 2))
                         if before[index] != after[index]]
                print('  differs: %s (%s)' % (picture, ', '.join(parts)), flush=True)
    print('%d of %d pictures give the same document, error output and status' % (
        count - differing, count))
    return 1 if differing else 0


if __name__ == '__main__':
    sys.exit(main())
