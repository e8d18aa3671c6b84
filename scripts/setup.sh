#!/usr/bin/env bash
# Installs what building, running and testing need: Debian packages, then the npm packages
# of the page and of the end-to-end tests from their lock files.
set -euo pipefail
cd "$(dirname "$0")/.."

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libsoup-3.0-dev
  nlohmann-json3-dev libcurl4-openssl-dev libsodium-dev libbrotli-dev libssl-dev libzip-dev
  libgtest-dev googletest
  xvfb xauth xdotool xclip x11-utils webkit2gtk-driver minisign openssl ca-certificates
  imagemagick desktop-file-utils
  # A window manager for the end-to-end tests of its close request (Alt+F4) and click-to-focus.
  openbox
  # The diagram toolkit alone in another engine, beside the program, for the import benchmark.
  chromium chromium-driver
  # Glyphs of the panels and types: shapes, arrows and the bold 𝐓; emoji such as 📁 and 🖼.
  fonts-dejavu-core fonts-noto-color-emoji
)
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing Debian packages: ${missing[*]}"
  as_root apt-get -o DPkg::Lock::Timeout=900 update -q
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${missing[@]}"
fi

npm_ci() {
  local dir=$1
  # Skip when node_modules already matches the lock file.
  if [ ! -f "$dir/node_modules/.package-lock.json" ] || ! cmp -s <(sed -n '/"packages"/,$p' "$dir/package-lock.json" | tail -n +2) <(sed -n '/"packages"/,$p' "$dir/node_modules/.package-lock.json" | tail -n +2) ; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}
npm_ci ui
npm_ci tests/e2e
