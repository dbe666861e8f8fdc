#!/usr/bin/env bash
# Installs a build into a scratch prefix and builds its Debian packages, then checks what a
# host application relies on: both programs in bin/, their man pages, and a package per
# program whose Depends name the libraries and data it needs at run time. Each package must pass
# lintian with no error and no warning.
#   packaging/check_packages.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "check_packages: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
for program in pixfetch glyphscan; do
  [[ -x $scratch/prefix/bin/$program ]] || fail "bin/$program not installed"
  gzip -t "$scratch/prefix/share/man/man1/$program.1.gz" || fail "man page of $program missing"
done

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/packages" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
expect_field() {
  local package=$1 field=$2 needle=$3 deb
  deb=$(ls "$scratch"/packages/"${package}"_*.deb 2>/dev/null | head -1)
  [[ -n $deb ]] || fail "no package $package"
  [[ $(dpkg-deb -f "$deb" "$field") == *"$needle"* ]] || fail "$package: $field lacks $needle"
}
expect_field pixfetch Package pixfetch
expect_field pixfetch Depends libvips42
expect_field pixfetch Depends libglib2.0-0
expect_field pixfetch Recommends xdg-desktop-portal
expect_field glyphscan Package glyphscan
expect_field glyphscan Depends libtesseract5
expect_field glyphscan Depends liblept5
expect_field glyphscan Depends libheif1
expect_field glyphscan Depends libwebpdemux2
expect_field glyphscan Depends tesseract-ocr-eng
expect_field glyphscan Recommends tesseract-ocr-osd
expect_field glyphscan Recommends tesseract-ocr-script-hans
for package in pixfetch glyphscan; do
  deb=$(ls "$scratch"/packages/"${package}"_*.deb)
  contents=$(dpkg-deb -c "$deb")
  [[ $contents == *" ./usr/bin/$package"* ]] || fail "$package.deb lacks /usr/bin/$package"
  other=$([[ $package == pixfetch ]] && echo glyphscan || echo pixfetch)
  [[ $contents != *"$other"* ]] || fail "$package.deb carries files of $other"
done
for package in pixfetch glyphscan; do
  deb=$(ls "$scratch"/packages/"${package}"_*.deb)
  contents=$(dpkg-deb -c "$deb")
  for file in copyright changelog.gz; do
    [[ $contents == *" ./usr/share/doc/$package/$file"* ]] || fail "$package.deb lacks $file"
  done
done
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
# Root runs of lintian say so on stderr; only the tags count.
if ! lintian --fail-on error,warning --tag-display-limit 0 "$scratch"/packages/*.deb \
  >"$scratch/lintian.log" 2>&1; then
  grep -v '^running with root privileges' "$scratch/lintian.log" >&2
  fail "lintian reports errors or warnings"
fi
glyphscan_contents=$(dpkg-deb -c "$(ls "$scratch"/packages/glyphscan_*.deb)")
for file in glyphscan/models/text_detection.onnx glyphscan/models/text_recognition.onnx \
  glyphscan/models/text_direction.onnx \
  glyphscan/models/text_recognition_characters.txt doc/glyphscan/NOTICE; do
  [[ $glyphscan_contents == *" ./usr/share/$file"* ]] || fail "glyphscan.deb lacks /usr/share/$file"
done
echo "check_packages: both programs install and package, lintian clean"
