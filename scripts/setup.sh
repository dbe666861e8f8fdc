#!/usr/bin/env bash
# Installs every Debian package the project needs (only the missing ones), then configures and
# builds into build/. Safe to run again: it installs nothing that is already there.
#   scripts/setup.sh            packages + the normal build in build/
#   scripts/setup.sh --no-build packages only
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # toolchain and test framework
  build-essential cmake ninja-build pkg-config googletest libgtest-dev libgmock-dev
  # documents
  nlohmann-json3-dev
  # glyphscan: decoding and text recognition
  libleptonica-dev libtesseract-dev tesseract-ocr tesseract-ocr-eng
  # glyphscan: HEIC, AVIF and WebP decoding
  libheif-dev libwebp-dev
  # glyphscan: automatic language detection (orientation and script detection, one model per
  # common script; Russian for the test of a missing script model) and the fixtures' fonts
  tesseract-ocr-osd tesseract-ocr-script-latn tesseract-ocr-script-cyrl tesseract-ocr-script-grek
  tesseract-ocr-script-hans tesseract-ocr-script-hant tesseract-ocr-script-jpan
  tesseract-ocr-script-hang tesseract-ocr-script-arab tesseract-ocr-script-deva tesseract-ocr-rus
  fonts-droid-fallback fonts-nanum
  # glyphscan: text line detection and the photo recogniser (OpenCV's dnn module), and what
  # fetches and rewrites their models (glyphscan/networks/models/install_models.sh)
  libopencv-dev npm python3-onnx python3-numpy
  # pixfetch: picture export (libheif and libde265 for its HEVC decoder)
  libvips-dev libvips-tools libheif-dev libde265-dev
  # pixfetch: main loop, GIO, D-Bus
  libglib2.0-dev
  # test services: private session bus, fake and real desktop portal, X server, dialog driver
  dbus dbus-daemon python3-gi gir1.2-glib-2.0 xvfb xdotool xdg-desktop-portal
  xdg-desktop-portal-gtk xdg-user-dirs
  # fixtures and benchmarks
  python3 python3-pil python3-numpy fonts-dejavu-core fonts-urw-base35 libimage-exiftool-perl libheif-examples
  fonts-noto-core fonts-liberation fonts-freefont-ttf
  libjpeg-turbo-progs imagemagick hyperfine time
  # fuzzing, sanitizers and the format check
  clang-14 libclang-rt-14-dev clang-format-14
  # Debian's package checks
  lintian
)

missing=()
for package in "${packages[@]}"; do
  # A Node.js from another source ships its own npm, and Debian's npm package conflicts with it.
  [[ $package == npm ]] && command -v npm >/dev/null && continue
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  echo "setup: installing ${missing[*]}" >&2
  if [[ $(id -u) -eq 0 ]]; then
    as_root=()
  elif command -v sudo >/dev/null; then
    as_root=(sudo)
  else
    echo "setup: missing packages and neither root nor sudo: ${missing[*]}" >&2
    exit 1
  fi
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q "${missing[@]}"
fi

# The PP-OCRv4 models, rewritten for OpenCV, where glyphscan is built to find them.
if [[ $(id -u) -eq 0 ]]; then
  glyphscan/networks/models/install_models.sh
else
  sudo glyphscan/networks/models/install_models.sh
fi

[[ ${1:-} == --no-build ]] && exit 0

# The developers' build: any warning in our code fails it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMETRA_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build
