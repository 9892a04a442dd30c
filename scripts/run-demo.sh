#!/bin/sh
# Sets up, builds and runs the viewer on the bundled data: with a display it opens the demo
# movie over the naked-eye catalogue; without one (DISPLAY unset) it renders every frame of
# the demo headless under Xvfb as numbered PPM files.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build

movie=data/moviedata/demo.scp
stars=data/stardata/naked-eye.star
# The star settings are found under the working directory (the repository) or TOPDIR.
TOPDIR=$(pwd)
export TOPDIR

if [ -n "${DISPLAY:-}" ]; then
  exec build/tools/kelvanor/kelvanor "$movie" "$stars"
fi

frames=build/demo-frames
rm -rf "$frames"
mkdir -p "$frames"
echo "No display: rendering the demo under Xvfb into $frames ..."
# A dump run ends with exit code 1 after its last frame.
status=0
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  build/tools/kelvanor/kelvanor -dump "$frames/demo" 0 "$movie" "$stars" >"$frames/run.log" 2>&1 || status=$?
count=$(find "$frames" -name 'demo.*.pnm' | wc -l)
if [ "$status" -ne 1 ] || [ "$count" -eq 0 ]; then
  echo "The demo run failed (exit code $status); see $frames/run.log" >&2
  exit 1
fi
echo "The demo's $count frames are in $frames: demo.0000.pnm and on, 640 x 640 PPM images."
