#!/usr/bin/python3
"""Where a set's character error rate goes: the words of the truth read exactly, read wrongly
(a word of the reading at least half alike, case-folded), missed (no such word), and the words
of the reading that the truth does not hold (spurious: junk, or text the truth leaves out, such
as ICDAR's illegible regions); then the error rate with the lines read put in the order of the
truth where each matches it best, which bounds what reading order costs; then the pictures
that lose most.
  bench/glyphscan/scene_losses.py [--top 20] [--tools DIR] SET_DIR HYPOTHESIS_DIR
SET_DIR holds <stem>.{png,jpg} with <stem>.gt.txt; HYPOTHESIS_DIR holds <stem>.txt, one line
read per line, as ocr_sets.sh SAVE=dir writes them (dir/glyphscan/<set>).
"""
import argparse
import collections
import difflib
import pathlib
import sys


def alike(first, second):
    return difflib.SequenceMatcher(None, first.casefold(), second.casefold()).ratio()


def split_words(truth, reading):
    """Counts and character costs of exact, misread, missed and spurious words."""
    exact = collections.Counter(truth) & collections.Counter(reading)
    truth_left = list((collections.Counter(truth) - exact).elements())
    reading_left = list((collections.Counter(reading) - exact).elements())
    pairs = sorted(((alike(t, r), i, j) for i, t in enumerate(truth_left)
                    for j, r in enumerate(reading_left) if alike(t, r) >= 0.5), reverse=True)
    paired_truth, paired_reading, misread = set(), set(), []
    for _, i, j in pairs:
        if i not in paired_truth and j not in paired_reading:
            paired_truth.add(i)
            paired_reading.add(j)
            misread.append((truth_left[i], reading_left[j]))
    missed = [t for i, t in enumerate(truth_left) if i not in paired_truth]
    spurious = [r for j, r in enumerate(reading_left) if j not in paired_reading]
    return sum(exact.values()), misread, missed, spurious


def in_truth_order(lines, truth):
    """The lines sorted by where in the truth each matches it best."""
    def place(line):
        match = difflib.SequenceMatcher(None, truth.casefold(), line.casefold(), autojunk=False
                                        ).find_longest_match(0, len(truth), 0, len(line))
        return match.a - match.b if match.size >= 2 else len(truth)
    return sorted(lines, key=place)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--top", type=int, default=20)
    parser.add_argument("--tools", default=str(pathlib.Path(__file__).resolve().parents[3] /
                                               "shared" / "tools"),
                        help="folder holding ocr_eval.py (default: ../shared/tools)")
    parser.add_argument("set_dir")
    parser.add_argument("hypothesis_dir")
    args = parser.parse_args()
    sys.path.insert(0, args.tools)
    import ocr_eval

    totals = collections.Counter()
    pictures = []
    for truth_file in sorted(pathlib.Path(args.set_dir).glob("*.gt.txt")):
        stem = truth_file.name[:-len(".gt.txt")]
        truth = ocr_eval.normalise(truth_file.read_text(encoding="utf-8-sig"))
        read_file = pathlib.Path(args.hypothesis_dir) / (stem + ".txt")
        lines = read_file.read_text(encoding="utf-8").splitlines() if read_file.exists() else []
        lines = [line for line in map(ocr_eval.normalise, lines) if line]
        reading = " ".join(lines)
        edits = ocr_eval.levenshtein(reading, truth)
        ordered = min(edits, ocr_eval.levenshtein(" ".join(in_truth_order(lines, truth)), truth))
        exact, misread, missed, spurious = split_words(truth.split(), reading.split())
        row = collections.Counter(
            characters=len(truth), edits=edits, ordered=ordered, exact=exact,
            misread=len(misread), missed=len(missed), spurious=len(spurious),
            misread_edits=sum(ocr_eval.levenshtein(r, t) for t, r in misread),
            missed_characters=sum(len(t) + 1 for t in missed),
            spurious_characters=sum(len(r) + 1 for r in spurious),
            empty=int(not lines))
        totals += row
        pictures.append((edits, stem, row, missed, misread, spurious))

    characters = max(1, totals["characters"])
    print(f"{len(pictures)} pictures, {totals['characters']} characters of truth, "
          f"{totals['edits']} edits: CER {totals['edits'] / characters:.4f}; "
          f"{totals['empty']} pictures without a line read")
    print(f"words of the truth: {totals['exact']} read exactly, {totals['misread']} misread "
          f"({totals['misread_edits']} edits), {totals['missed']} missed "
          f"({totals['missed_characters']} characters with their spaces); "
          f"{totals['spurious']} spurious words read ({totals['spurious_characters']} characters)")
    print(f"lines in the truth's order: {totals['ordered']} edits, "
          f"CER {totals['ordered'] / characters:.4f}")
    pictures.sort(key=lambda picture: -picture[0])
    for edits, stem, row, missed, misread, spurious in pictures[:args.top]:
        print(f"\n{stem}: {edits} edits of {row['characters']}")
        print("  missed:  ", " ".join(missed[:12]))
        print("  misread: ", " ".join(f"{t}->{r}" for t, r in misread[:8]))
        print("  spurious:", " ".join(spurious[:12]))


if __name__ == "__main__":
    main()
