#!/usr/bin/env bash
# Installs the Debian packages the project needs (only the missing ones) and the pinned text line
# models, then configures and builds into build/. Safe to run again: it installs nothing that is
# already there.
#   scripts/setup.sh              every package + the developers' build of everything in build/
#   scripts/setup.sh --no-build   every package, no build
#   scripts/setup.sh --glyphscan  only what building and running glyphscan needs, and glyphscan
#                                 alone built in build/ (the quick start)
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-all}
case $mode in
  all | --no-build | --glyphscan) ;;
  *)
    echo "usage: scripts/setup.sh [--no-build | --glyphscan]" >&2
    exit 2
    ;;
esac

# Building and running glyphscan.
glyphscan_packages=(
  build-essential cmake ninja-build pkg-config nlohmann-json3-dev
  # decoding and text recognition
  libleptonica-dev libtesseract-dev tesseract-ocr tesseract-ocr-eng
  # HEIC, AVIF and WebP decoding
  libheif-dev libwebp-dev
  # automatic language detection: orientation and script detection, one model per common script
  tesseract-ocr-osd tesseract-ocr-script-latn tesseract-ocr-script-cyrl tesseract-ocr-script-grek
  tesseract-ocr-script-hans tesseract-ocr-script-hant tesseract-ocr-script-jpan
  tesseract-ocr-script-hang tesseract-ocr-script-arab tesseract-ocr-script-deva
  tesseract-ocr-script-hebr tesseract-ocr-script-thai
  # the language within a script: the text language identifier and the language models it
  # chooses among (glyphscan/recognition/script_models.cpp)
  libcld2-dev tesseract-ocr-deu tesseract-ocr-fra tesseract-ocr-spa tesseract-ocr-por
  tesseract-ocr-ita tesseract-ocr-nld tesseract-ocr-pol tesseract-ocr-ces tesseract-ocr-tur
  tesseract-ocr-vie tesseract-ocr-rus tesseract-ocr-ukr tesseract-ocr-ell tesseract-ocr-chi-sim
  tesseract-ocr-chi-tra tesseract-ocr-jpn tesseract-ocr-kor tesseract-ocr-ara tesseract-ocr-heb tesseract-ocr-hin
  tesseract-ocr-tha
  # text line detection and the photo recogniser (OpenCV's dnn module), and what fetches and
  # rewrites their models (glyphscan/networks/models/install_models.sh)
  libopencv-core-dev libopencv-imgproc-dev libopencv-dnn-dev npm python3-onnx python3-numpy
)

# pixfetch, the tests, the fixtures, the benchmarks and the package checks.
other_packages=(
  # test framework
  googletest libgtest-dev libgmock-dev
  # glyphscan's tests: the fixtures' fonts
  fonts-droid-fallback fonts-nanum
  # the language benchmark (bench/glyphscan/language_pages.py): its pages' fonts
  fonts-liberation fonts-freefont-ttf fonts-noto-core fonts-wqy-zenhei fonts-ipafont-gothic
  fonts-ipafont-mincho fonts-unfonts-core
  # pixfetch: picture export (libheif and libde265 for its HEVC decoder)
  libvips-dev libvips-tools libde265-dev
  # pixfetch: main loop, GIO, D-Bus
  libglib2.0-dev
  # test services: private session bus, fake and real desktop portal, X server, dialog driver
  dbus dbus-daemon python3-gi gir1.2-glib-2.0 xvfb xdotool xdg-desktop-portal
  xdg-desktop-portal-gtk xdg-user-dirs
  # fixtures and benchmarks
  python3 python3-pil fonts-dejavu-core fonts-urw-base35 libimage-exiftool-perl libheif-examples
  fonts-noto-core fonts-liberation fonts-freefont-ttf
  libjpeg-turbo-progs imagemagick hyperfine time
  # fuzzing, sanitizers and the format check
  clang-14 libclang-rt-14-dev clang-format-14
  # Debian's package checks
  lintian
)

packages=("${glyphscan_packages[@]}")
[[ $mode == --glyphscan ]] || packages+=("${other_packages[@]}")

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

[[ $mode == --no-build ]] && exit 0

if [[ $mode == --glyphscan ]]; then
  # The program alone: no tests, no pixfetch, nothing else built.
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMETRA_TESTS=OFF \
    -DLUMETRA_PIXFETCH=OFF >/dev/null
  cmake --build build --target glyphscan
  exit 0
fi

# The developers' build: everything, and any warning in our code fails it.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMETRA_TESTS=ON \
  -DLUMETRA_PIXFETCH=ON -DLUMETRA_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build
