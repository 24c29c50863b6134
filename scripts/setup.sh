#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian packages the build needs, when they are missing.
#   scripts/setup.sh          the native build
#   scripts/setup.sh --web    and the browser build (emscripten)
#   scripts/setup.sh --test   and the tests: GoogleTest, the browser build,
#                             Chromium and the locked npm packages that drive it
#                             (and lint the JavaScript)
set -euo pipefail

# (lld links the program with what it runs at its start side by side.)
packages=(cmake g++ make pkg-config lld libsdl2-dev libpng-dev)
web=false
browser=false
case "${1:-}" in
  # the tests also read the record back with python3 and LibreOffice, validate the
  # installed desktop entry and metainfo and build a .deb; make test lints with clang-tidy and tests
  # the browser build in Chromium (xmllint checks the learning-platform manifest);
  # the window runs on a real X server (Xvfb, with Mesa's software GL for the GPU
  # path), destroyed from outside by xdotool, its title and icon read back by
  # xprop (x11-utils), the screen read by xwd (x11-apps), the kiosk held under
  # a window manager (openbox; xfwm4 in a D-Bus session bus of its own, dbus-daemon's);
  # the start-up error box needs the server's core fonts
  # (xfonts-base, only recommended by Xvfb: without them SDL's X box fails); lintian
  # checks the package
  --test)
    packages+=(libgtest-dev python3 desktop-file-utils appstream dpkg-dev file clang-tidy
               xvfb xfonts-base xdotool x11-utils x11-apps openbox xfwm4 dbus-daemon libgl1-mesa-dri libxml2-utils lintian
               libreoffice-calc-nogui)
    web=true
    browser=true
    ;;
  # make deb: CPack's Depends come from dpkg-shlibdeps (it needs file), then lintian
  --deb) packages+=(dpkg-dev file lintian) ;;
  --web) web=true ;;
esac
if $web; then
  # binaryen's wasm-split: the program in two parts; esbuild: the page's modules in
  # one file; brotli and terser: the page's files minified and compressed for a
  # static server
  packages+=(emscripten binaryen esbuild brotli node-terser)
  # Debian's npm wants Debian's node; a node that brings its own npm is kept.
  command -v npm >/dev/null || packages+=(npm)
fi
if $browser; then
  packages+=(chromium)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    echo "Need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser tests' driver, the SCORM run-time and schema files they use, and
# ESLint for make lint, at the locked versions, when they are not in place.
if $browser; then
  web_tests=$(cd "$(dirname "$0")/../tests/web" && pwd)
  # They run on Debian 12's Node.js (18) and later (package.json's engines).
  if ! node -e 'const [a, b] = process.versions.node.split(".").map(Number);
                process.exit(a > 18 || (a === 18 && b >= 18) ? 0 : 1)' 2>/dev/null; then
    echo "The browser tests need Node.js 18.18 or later; $(command -v node || echo node) is $(node --version 2>/dev/null || echo missing)" >&2
    exit 1
  fi
  if ! cmp -s "$web_tests/package-lock.json" "$web_tests/node_modules/.geodrill-lock"; then
    # Only files are wanted from them: no package's install script is run.
    (cd "$web_tests" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
    cp "$web_tests/package-lock.json" "$web_tests/node_modules/.geodrill-lock"
  fi
fi
