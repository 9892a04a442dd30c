#!/bin/sh
# Installs the Debian packages kelvanor needs to build, test and run.
set -eu

PACKAGES="cmake make g++ pkg-config \
  freeglut3-dev libglu1-mesa-dev libgl1-mesa-dri libx11-dev \
  xvfb xauth x11-utils xfonts-base xfonts-75dpi \
  libgtest-dev libbenchmark-dev libtinyobjloader-dev \
  zlib1g-dev netpbm imagemagick gzip python3 python3-numpy python3-astropy libfftw3-dev"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
  # shellcheck disable=SC2086
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
