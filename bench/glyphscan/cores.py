#!/usr/bin/python3
"""glyphscan against the tesseract command on 1, 2, 4 and all cores, picture by picture.

    /usr/bin/python3 bench/glyphscan/cores.py [BUILD_DIR] [--sets a,b] [--cores 1,2,4,all]

Both programs are held to the same cores with taskset: the first n of the cores the benchmark
itself may use (run it under `taskset -c 6-9` to measure on those four); the tesseract command
keeps its default threads. Per set and core count it prints the median wall time per picture of
each, their ratio, glyphscan's median processor time per picture against its one-core run, its
largest peak resident memory, the most threads it had and the most of them running or ready
to run at once (sampled from /proc every 2 ms), and whether every document is byte for byte
the one of the one-core run.
Sets: screenshots_light, screenshots_dark, photo_receipts (drawn by make_ocr_sets.py),
receipts_sroie and docs_tesseract (../shared/data/ocr), phone (make_inputs.py's 4000 x 3000 photo
as JPEG and HEIC, and the same enlarged to 8000 x 6000, 48 megapixels).
"""
import argparse
import hashlib
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def shared_root():
    for candidate in (os.path.join(ROOT, '..', 'shared'), os.path.join(ROOT, '..', '..', 'shared')):
        if os.path.isdir(os.path.join(candidate, 'data', 'ocr')):
            return os.path.realpath(candidate)
    sys.exit('no ../shared/data/ocr beside the repository')


def pictures_of(folder):
    return sorted(os.path.join(folder, name) for name in os.listdir(folder)
                  if name.lower().endswith(('.png', '.jpg', '.jpeg', '.heic')))


def measured(command, cores):
    """Runs the command on the first `cores` cores the benchmark may use (taskset executes it in
    its own process): wall and processor seconds, peak resident MiB, the most threads seen at
    once, the most of them running or ready to run at once, and its output."""
    usable = sorted(os.sched_getaffinity(0))[:cores]
    pinned = ['taskset', '-c', ','.join(str(core) for core in usable)] + command
    with tempfile.TemporaryFile() as output:
        started = time.monotonic()
        process = subprocess.Popen(pinned, stdout=output, stderr=subprocess.DEVNULL)
        most_threads = 0
        most_running = 0
        while True:
            pid, status, usage = os.wait4(process.pid, os.WNOHANG)
            if pid == process.pid:
                break
            try:
                with open(f'/proc/{process.pid}/status') as lines:
                    for line in lines:
                        if line.startswith('Threads:'):
                            most_threads = max(most_threads, int(line.split()[1]))
                running = 0
                for task in os.listdir(f'/proc/{process.pid}/task'):
                    with open(f'/proc/{process.pid}/task/{task}/stat') as stat:
                        # The state follows the command name, which is in parentheses.
                        running += stat.read().rsplit(')', 1)[1].split()[0] == 'R'
                most_running = max(most_running, running)
            except OSError:
                pass
            time.sleep(0.002)
        wall = time.monotonic() - started
        process.returncode = os.waitstatus_to_exitcode(status)
        output.seek(0)
        return {'wall': wall, 'cpu': usage.ru_utime + usage.ru_stime,
                'peak': usage.ru_maxrss / 1024, 'threads': most_threads, 'running': most_running,
                'output': output.read()}


def measure(arguments, scratch):
    glyphscan = os.path.realpath(os.path.join(arguments.build, 'glyphscan', 'glyphscan'))
    if not os.access(glyphscan, os.X_OK):
        sys.exit(f'no {glyphscan}: build first')
    available = len(os.sched_getaffinity(0))
    counts = [available if c == 'all' else int(c) for c in arguments.cores.split(',')]
    counts = [c for c in dict.fromkeys(counts) if c <= available]

    own = os.path.join(scratch, 'own')
    sets = {}
    wanted = arguments.sets.split(',')
    if any(name in wanted for name in ('screenshots_light', 'screenshots_dark', 'photo_receipts')):
        subprocess.run(['/usr/bin/python3', os.path.join(HERE, 'make_ocr_sets.py'), own],
                       check=True, stdout=subprocess.DEVNULL)
    for name in wanted:
        if name == 'phone':
            inputs = os.path.join(scratch, 'phone')
            subprocess.run(['/usr/bin/python3', os.path.join(HERE, 'make_inputs.py'), inputs],
                           check=True, stdout=subprocess.DEVNULL)
            photo = os.path.join(inputs, 'photo_4000x3000.jpg')
            subprocess.run(['heif-enc', '-q', '80', '-o', os.path.join(inputs, 'photo_4000x3000.heic'),
                            photo], check=True, stdout=subprocess.DEVNULL)
            subprocess.run(['vipsthumbnail', photo, '--size', '8000x6000!', '-o',
                            os.path.join(inputs, 'photo_8000x6000.jpg[Q=90]')], check=True)
            os.remove(os.path.join(inputs, 'fullhd_editor.png'))
            sets[name] = pictures_of(inputs)
        elif os.path.isdir(os.path.join(own, name)):
            sets[name] = pictures_of(os.path.join(own, name))
        else:
            sets[name] = pictures_of(os.path.join(shared_root(), 'data', 'ocr', name))

    load = open('/proc/loadavg').read().split()[:3]
    commit = subprocess.run(['git', '-C', ROOT, 'log', '-1', '--format=%h'], capture_output=True,
                            text=True).stdout.strip()
    print(f'machine: {available} cores, load {" ".join(load)}; glyphscan at {commit}; '
          f'{subprocess.run(["tesseract", "--version"], capture_output=True, text=True).stdout.splitlines()[0]}')
    print()
    print('| set | n | cores | glyphscan wall s | tesseract wall s | ratio | glyphscan cpu s | '
          'cpu / 1 core | peak MiB | most threads | most running | same documents |')
    print('|---|---|---|---|---|---|---|---|---|---|---|---|')
    for name, pictures in sets.items():
        alone = {}
        for cores in counts:
            ours = [measured([glyphscan, picture], cores) for picture in pictures]
            theirs = [measured(['tesseract', picture, '-', '-l', 'eng'], cores)
                      for picture in pictures if not picture.endswith('.heic')]
            digests = [hashlib.sha256(r['output']).hexdigest() for r in ours]
            if cores == counts[0]:
                alone = {'cpu': statistics.median(r['cpu'] for r in ours), 'digests': digests}
            cpu = statistics.median(r['cpu'] for r in ours)
            wall = statistics.median(r['wall'] for r in ours)
            their_wall = statistics.median(r['wall'] for r in theirs) if theirs else float('nan')
            print(f'| {name} | {len(pictures)} | {cores} | {wall:.2f} | {their_wall:.2f} | '
                  f'{wall / their_wall:.2f} | {cpu:.2f} | {cpu / alone["cpu"]:.2f} | '
                  f'{max(r["peak"] for r in ours):.0f} | {max(r["threads"] for r in ours)} | '
                  f'{max(r["running"] for r in ours)} | '
                  f'{"yes" if digests == alone["digests"] else "NO"} |', flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('build', nargs='?', default='build')
    parser.add_argument('--sets', default='screenshots_light,screenshots_dark,photo_receipts,'
                                          'receipts_sroie,docs_tesseract,phone')
    parser.add_argument('--cores', default='1,2,4,all')
    arguments = parser.parse_args()
    scratch = tempfile.mkdtemp(prefix='glyphscan-cores-')
    try:
        measure(arguments, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == '__main__':
    main()
