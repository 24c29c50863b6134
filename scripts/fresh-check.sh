#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Before a release: README's two commands on a clean Debian 12 (bookworm), as
# a new user runs them. Makes a root with debootstrap, clones this
# repository's committed HEAD into the home of a user who has sudo (and
# nothing else set up), and there, as that user:
#   1. make run, with a headless key script as ARGS: the set-up from nothing,
#      the release build, and a run of the program to its own end (exit 0);
#   2. make test: the test set-up, every test through ctest, and lint;
#   3. make run as README shows it, on an X server (Xvfb, which make test's
#      set-up brought): the window opens with its title, and SIGTERM ends the
#      run with exit code 0, its trace whole.
# Then it prints what passed. Not part of make test: it takes a while, needs
# root and reaches deb.debian.org and the npm registry.
#
#   sudo scripts/fresh-check.sh [--keep] [DIR]
#
# DIR is the root to make (default /var/tmp/geodrill-fresh); it is removed at
# the end unless --keep, and the logs stay beside it in DIR.log/. JOBS=N is
# passed on to make (without it make uses every core, as README's commands
# do); MIRROR sets the Debian mirror.
set -euo pipefail

usage() {
  sed -n '/^#   sudo/s/^#   //p' "$0"
}

keep=false
root=/var/tmp/geodrill-fresh
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=true ;;
    -h | --help) usage; exit 0 ;;
    --inside) shift; break ;;
    -*) echo "fresh-check: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) root=$1 ;;
  esac
  shift
done

user=dev
mark=.geodrill-fresh-check
home_dir=/home/$user
# The environment of a login on the new machine: nothing from this one's.
user_env=(env -i "HOME=$home_dir" "USER=$user" "LOGNAME=$user" SHELL=/bin/bash
          PATH=/usr/local/bin:/usr/bin:/bin:/usr/games LANG=C.UTF-8 TERM=dumb)
root_env=(env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
          LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive)

# ---- the part that runs in mount and process namespaces of its own (see below)
if [ "${1:-}" = chroot ]; then
  root=$2
  log=$3
  jobs=$4
  # Everything mounted here is private to this namespace and goes with it.
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount --bind /dev "$root/dev"
  # A terminal instance of its own (sudo runs its commands on one).
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
  make_jobs=${jobs:+ JOBS=$jobs}
  results=()
  step() {  # name, log file, timeout (s), command as the user
    local name=$1 file=$log/$2 limit=$3 start=$SECONDS rc=0
    echo "fresh-check: $name (log: $file)"
    timeout "$limit" chroot "$root" runuser -u "$user" -- "${user_env[@]}" \
      bash -c "cd ~/geodrill && $4" >"$file" 2>&1 || rc=$?
    local took=$(((SECONDS - start) / 60))m$(((SECONDS - start) % 60))s
    if [ $rc -eq 0 ]; then
      results+=("PASS  $name ($took)")
    else
      results+=("FAIL  $name: exit code $rc$([ $rc -eq 124 ] && echo ", stopped after ${limit}s") ($took); the end of $file:")
      while IFS= read -r line; do results+=("        $line"); done < <(tail -n 15 "$file")
    fi
    return $rc
  }

  keys='1 21<ans><Enter><Esc><Esc>x'
  step "make run$make_jobs ARGS=\"--headless --keys '$keys' ...\": set-up from nothing, release build, a run to its end" \
    run.log 3600 \
    "make run$make_jobs ARGS=\"--headless --keys '$keys' --trace /tmp/run.jsonl\" && tail -n 1 /tmp/run.jsonl | grep -qx '{\"ev\":\"exit\",\"code\":0}'" || true

  step "make test$make_jobs: the test set-up, every test, lint" test.log 7200 "make test$make_jobs" || true
  grep -E 'tests passed|tests failed|^lint' "$log/test.log" | sed 's/^/        /' >>"$log/summary.extra" || true

  # The window as a user starts it, on an X server of its own; SIGTERM ends
  # the run (README: exit code 0, every output whole).
  step "make run (the window, on Xvfb): shown with its title, SIGTERM ends it with exit code 0" window.log 600 '
    set -e
    command -v Xvfb xdotool xprop >/dev/null
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>/tmp/xvfb.display 2>/dev/null &
    xvfb=$!
    trap "kill $xvfb 2>/dev/null" EXIT
    for _ in $(seq 100); do [ -s /tmp/xvfb.display ] && break; sleep 0.1; done
    export DISPLAY=:$(cat /tmp/xvfb.display)
    make run ARGS="--trace /tmp/window.jsonl" &
    run=$!
    window=$(timeout 120 xdotool search --sync --class geodrill | head -n 1)
    xprop -id "$window" WM_NAME _NET_WM_NAME | tee /tmp/window.title
    grep -q "_NET_WM_NAME(UTF8_STRING) = \"גאומטון\"" /tmp/window.title ||
      { echo "the window title is not the program name, גאומטון"; exit 1; }
    sleep 2
    pid=$(xdotool getwindowpid "$window")
    [ "$(cat /proc/$pid/comm)" = geodrill ]
    kill -TERM "$pid"
    rc=0; wait "$run" || rc=$?
    echo "make run ended with exit code $rc; the trace ends with $(tail -n 1 /tmp/window.jsonl)"
    [ "$rc" -eq 0 ] && tail -n 1 /tmp/window.jsonl | grep -qx "{\"ev\":\"exit\",\"code\":0}"' || true

  printf '%s\n' "${results[@]}" >"$log/summary"
  exit 0
fi

# ---- the outer part
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check needs root (debootstrap, chroot, mounts): sudo $0 $*" >&2
  exit 1
fi
repo=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$repo" rev-parse --short HEAD)
if [ -n "$(git -C "$repo" status --porcelain --untracked-files=no)" ]; then
  echo "fresh-check: uncommitted changes are not checked, only the commit $commit"
fi
mirror=${MIRROR:-http://deb.debian.org/debian}
log=$root.log

# A root of ours from an earlier run is removed; anything else in the way is not.
mounted_under() {
  awk -v r="$1/" 'index($2, r) == 1 { found = 1 } END { exit !found }' /proc/self/mounts
}
# The mark goes last, so that a removal cut short is finished by the next run;
# rm never crosses into another file system.
remove_root() {
  find "$root" -mindepth 1 -maxdepth 1 ! -name "$mark" -exec rm -rf --one-file-system {} +
  rm -f "$root/$mark"
  rmdir "$root"
}
if [ -e "$root" ]; then
  if [ ! -e "$root/$mark" ]; then
    echo "fresh-check: $root is there and is not a root this script made: choose another DIR" >&2
    exit 1
  fi
  if mounted_under "$root"; then
    echo "fresh-check: something is still mounted under $root: unmount it first" >&2
    exit 1
  fi
  remove_root
fi
rm -rf "$log"
mkdir -p "$root" "$log"
touch "$root/$mark"

missing=()
for tool in debootstrap unshare chroot; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "fresh-check: installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi

start=$SECONDS
echo "fresh-check: debootstrap bookworm into $root (log: $log/debootstrap.log)"
if ! debootstrap --merged-usr bookworm "$root" "$mirror" >"$log/debootstrap.log" 2>&1; then
  tail -n 20 "$log/debootstrap.log" >&2
  echo "fresh-check: debootstrap failed" >&2
  exit 1
fi

# What a new machine has that debootstrap leaves out: the updates and security
# archives, the network's name service and certificate authorities, a user of
# its own with sudo; and the one tool README's commands take as given, make.
# Then this repository.
prepare() {
  cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # The certificate authorities this machine's administrator added (a network
  # that inspects TLS has its own) are the new machine's too: the
  # ca-certificates package, when the set-up brings it, trusts them.
  mkdir -p "$root/usr/local/share/ca-certificates"
  for ca in /usr/local/share/ca-certificates/*.crt; do
    if [ -e "$ca" ]; then cp "$ca" "$root/usr/local/share/ca-certificates/"; fi
  done
  chroot "$root" "${root_env[@]}" apt-get update -qq
  chroot "$root" "${root_env[@]}" apt-get install -y -qq --no-install-recommends sudo make
  chroot "$root" "${root_env[@]}" useradd --create-home --shell /bin/bash --groups sudo "$user"
  echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
  chmod 0440 "$root/etc/sudoers.d/$user"
  git clone --quiet --no-hardlinks "$repo" "$root$home_dir/geodrill"
  chroot "$root" "${root_env[@]}" chown -R "$user:$user" "$home_dir/geodrill"
}
echo "fresh-check: the new user $user, sudo and make, the clone of $commit (log: $log/prepare.log)"
# (In a subshell of its own, not tested by || or if: set -e holds in it.)
set +e
(set -e; prepare) >"$log/prepare.log" 2>&1
rc=$?
set -e
if [ $rc -ne 0 ]; then
  tail -n 20 "$log/prepare.log" >&2
  echo "fresh-check: preparing the root failed" >&2
  exit 1
fi

# The checks run in mount and process namespaces of their own: /proc, /sys
# and /dev mounted in the root are gone with them, whatever happens, and
# never reach the host's own mounts; the root's /proc shows only the
# processes started there, and whatever of them is left is ended with it.
unshare --mount --propagation private --pid --fork "$0" --inside chroot "$root" "$log" "${JOBS:-}" || true

versions=$(chroot "$root" dpkg-query -W -f='${Package} ${Version}\n' nodejs npm chromium emscripten 2>/dev/null |
  tr '\n' ',' | sed 's/,$//; s/,/, /g')
echo
echo "fresh-check of $commit on Debian $(cat "$root/etc/debian_version") (${versions:-no nodejs, npm, chromium or emscripten installed}), $(((SECONDS - start) / 60)) minutes:"
passed=0
failed=0
if [ -s "$log/summary" ]; then
  cat "$log/summary"
  [ -s "$log/summary.extra" ] && { echo "  make test said:"; cat "$log/summary.extra"; }
  passed=$(grep -c '^PASS' "$log/summary" || true)
  failed=$(grep -c '^FAIL' "$log/summary" || true)
else
  echo "FAIL  the checks in the root did not run"
  failed=1
fi
echo "fresh-check: $passed passed, $failed failed"

if $keep; then
  echo "fresh-check: the root stays in $root (logs in $log)"
elif mounted_under "$root"; then
  echo "fresh-check: something is still mounted under $root: it is left in place" >&2
else
  remove_root
  echo "fresh-check: root removed; logs in $log"
fi
[ "$failed" -eq 0 ]
