#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# headless (SDL's dummy video and audio drivers); then builds the optimised tree with the
# benchmarks, and, where clang is present, runs each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy MORVANE_HEADLESS=1
jobs=$(nproc)

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVANE_SANITIZE=ON -DMORVANE_BENCH=OFF \
      -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" >/dev/null
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/test -j "$jobs" --output-on-failure --timeout 600

# The optimised build must compile cleanly too (benchmarks included).
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs"
# The drawing benchmarks draw the very frames of the committed checksums: a change that makes
# them faster must not change a pixel. (The battle's frames also follow the escort mission's
# data: a change to that mission or its art makes the line anew with --frame_checksums.)
for name in raster blit frame battle; do
  exe=build/release/bench/${name}_bench
  [ -x "$exe" ] || continue
  "$exe" --frame_checksums | diff -u "tests/fixtures/bench/${name}_frames.txt" - \
    || { echo "${name}_bench draws other frames than tests/fixtures/bench/${name}_frames.txt"; exit 1; }
done

if command -v clang++ >/dev/null && ls fuzz/*.cpp >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_FUZZ=ON \
      -DMORVANE_TESTS=OFF -DMORVANE_BENCH=OFF >/dev/null
  cmake --build build/fuzz -j "$jobs"
  shopt -s nullglob
  # The fixtures and data files a target reads are its seeds too, where they stand; the
  # corpus folders keep only the merged seeds that reach code these do not.
  fixture_seeds() {
    case "$1" in
      bmp) echo tests/fixtures/images tests/fixtures/blit tests/fixtures/render3d ;;
      gif) echo tests/fixtures/gif ;;
      material) echo tests/fixtures/render3d ;;
      deffile) echo data/archive ;;
      menudef) echo data/archive/ui ;;
      xm) echo tests/fixtures/sound ;;
      zip) echo tests/fixtures/files ;;
    esac
  }
  for f in build/fuzz/fuzz/fuzz_*; do
    name=$(basename "$f")
    corpus=tests/fixtures/corpus/${name#fuzz_}
    mkdir -p "build/fuzz/corpus/$name"
    args=("build/fuzz/corpus/$name")  # new inputs go here; the committed seeds stay as they are
    [ -d "$corpus" ] && args+=("$corpus")
    for seeds in $(fixture_seeds "${name#fuzz_}"); do args+=("$seeds"); done
    echo "fuzzing $name for 10 s"
    "$f" -max_total_time=10 -print_final_stats=0 "${args[@]}" >"build/fuzz/$name.log" 2>&1 \
      || { tail -40 "build/fuzz/$name.log"; exit 1; }
  done
fi
echo "all tests passed"
