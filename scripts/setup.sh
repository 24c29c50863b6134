#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
set -euo pipefail

packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev)
case "${1:-}" in
  # the tests also read the record back with python3, validate the installed desktop
  # entry and metainfo and build a .deb; make test lints with clang-tidy
  --test) packages+=(libgtest-dev python3 desktop-file-utils appstream dpkg-dev file clang-tidy) ;;
  # make deb: CPack's Depends come from dpkg-shlibdeps (it needs file), then lintian
  --deb) packages+=(dpkg-dev file lintian) ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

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
