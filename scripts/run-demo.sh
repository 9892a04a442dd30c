#!/bin/sh
# Sets up, builds and runs the viewer's main job on the bundled data.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build
echo "kelvanor is built (build/tools/kelvanor/kelvanor); the viewer cannot run a movie yet."
