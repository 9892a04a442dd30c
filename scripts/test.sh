#!/bin/sh
# Sets up, builds from clean and runs every test: the normal build and the sanitizer build.
# The tests that draw run on one Xvfb server.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh

rm -rf build build-asan
scripts/build.sh build
scripts/build.sh build-asan -DKEL_SANITIZE=ON -DKEL_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug

jobs=$(nproc)
status=0
for dir in build build-asan; do
  echo "== tests in $dir"
  if ! xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
      ctest --test-dir "$dir" --output-on-failure -j "$jobs"; then
    status=1
  fi
done
exit $status
