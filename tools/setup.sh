#!/usr/bin/env bash
# Brings every Debian and npm package the project needs onto a Debian 12 machine.
# Idempotent and non-interactive: it installs only what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

DEBIAN_PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev libfuzzer-14-dev
  # desktop shell
  libgtk-3-dev libwebkit2gtk-4.1-dev libasio-dev nlohmann-json3-dev libbrotli-dev brotli
  libcurl4-gnutls-dev libgnutls28-dev nettle-dev gnutls-bin libngtcp2-dev libngtcp2-crypto-gnutls-dev
  libgtest-dev libgmock-dev minisign openssl libssl-dev ca-certificates
  # generators
  libpng-dev libjpeg62-turbo-dev zlib1g-dev espeak-ng lame sox
  # running and testing under a virtual display and in a browser
  xvfb openbox xauth x11-utils xdotool imagemagick dbus-x11 at-spi2-core libgl1-mesa-dri mesa-utils
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-gl chromium
  # reading back the videos the films are saved as
  ffmpeg
  # the web view's media recorder: H.264 and AAC encoders for its MP4 films, and the
  # headers for the small GStreamer element the app adds where the system's is too old
  gstreamer1.0-plugins-bad gstreamer1.0-libav libgstreamer1.0-dev
  git python3
  # network tests: namespaces with address-translating routers
  iproute2 nftables
)
# Node.js 18 or newer with npm: take Debian's only when the machine has none.
command -v node >/dev/null && command -v npm >/dev/null || DEBIAN_PACKAGES+=(nodejs npm)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${DEBIAN_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages are pinned in package-lock.json; install only when they are missing or stale.
if [ -f package.json ]; then
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
fi

# The page's vendor module and fonts come from the npm packages.
node tools/vendor.mjs
