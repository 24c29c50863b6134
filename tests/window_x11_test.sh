#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The window on a real X server (Xvfb): each present path stays open until it
# is told to end, and ends with exit 0; a window destroyed by another client
# still ends the run with exit 6. The window's name, class and icon as a
# window manager reads them; a kiosk that a close request and the full-screen
# keys do not end, whose run's end brings the title again, and that the
# teacher's chord ends. The pupil picker's mouse.
#   window_x11_test.sh PROGRAM WORKDIR ICON_64_PNG
# On a wide screen with no window manager, full screen and the kiosk fill
# the screen; under a window manager (openbox, xfwm4) the kiosk holds against
# its keys, Alt+wheel, being minimised, taken out of full screen, sent to
# another desktop or asked closed.
# Skipped (77) where Xvfb, xdotool, xprop or python3 is missing; a window
# manager's part where it is.
set -u
prog=$1
work=$2
icon_png=$3
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool xprop python3; do
  command -v $tool >/dev/null || { echo "$tool missing: skipped"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work"

# Every server and window manager started here ends with the test.
helpers=()
trap 'kill "${helpers[@]}" 2>/dev/null; wait "${helpers[@]}" 2>/dev/null' EXIT
# xvfb WxH: a new X server of that size, in DISPLAY
xvfb() {
  local fd_file=$work/display-$1
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  helpers+=($!)
  for _ in $(seq 100); do [ -s "$fd_file" ] && break; sleep 0.05; done
  [ -s "$fd_file" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=:$(cat "$fd_file")
}
xvfb 1280x1024
export SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
# No settings file of the machine's or the user's: each run is what its
# arguments say.
export XDG_CONFIG_HOME=$work/no-settings XDG_CONFIG_DIRS=$work/no-settings
# The kiosk's lock, away from the account's own.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

fail=0
# start NAME [ENV=VALUE...] -- [OPTION...]: the window in the background, its pid in $pid
start() {
  local name=$1 envs=()
  shift
  while [ "$1" != -- ]; do envs+=("$1"); shift; done
  shift
  env "${envs[@]}" "$prog" --sound-card none --trace "$work/$name.jsonl" "$@" \
    >"$work/$name.out" 2>"$work/$name.err" &
  pid=$!
}
# The window's X id once it is there (a loaded machine may take seconds).
wait_window() {
  local wid="" i
  for i in $(seq 300); do
    wid=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
    [ -n "$wid" ] || ! kill -0 "$pid" 2>/dev/null && break
    sleep 0.1
  done
  echo "$wid"
}
# Alive a while after its window showed (the first frames and whatever SDL
# does to the window on the way), then SIGTERM: exit 0 and a trace that says so.
expect_stays_open() {
  local name=$1
  wait_window >/dev/null
  sleep 1.5
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    echo "FAIL $name: ended by itself with $?: $(cat "$work/$name.err")"
    fail=1
    return
  fi
  kill -TERM "$pid"
  wait "$pid"
  local rc=$?
  if [ "$rc" != 0 ] || ! tail -1 "$work/$name.jsonl" | grep -q '"ev":"exit"'; then
    echo "FAIL $name: SIGTERM gave exit $rc, last trace line: $(tail -1 "$work/$name.jsonl")"
    fail=1
  else
    echo "ok   $name"
  fi
}

# Mesa's GL driver, loaded and unloaded by SDL on the GPU path, leaves blocks
# that LeakSanitizer can only show as "<unknown module>": no leak report there.
gl_leaks=ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
for path in gpu surface; do
  start "$path" GEODRILL_PRESENT=$path "$gl_leaks" -- ; expect_stays_open "$path"
  start "$path-fullscreen" GEODRILL_PRESENT=$path "$gl_leaks" -- --fullscreen
  expect_stays_open "$path-fullscreen"
done
# SDL's own software renderer on the GPU path (taken, found to be software,
# let go for the window surface).
start gpu-software GEODRILL_PRESENT=gpu SDL_RENDER_DRIVER=software "$gl_leaks" --
expect_stays_open gpu-software

# The window's wait for its first frame, then its X window's id.
window_of() {
  local wid=""
  for _ in $(seq 50); do
    wid=$(xdotool search --pid "$pid" 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  sleep 1
  echo "$wid"
}
check() { # NAME CONDITION-TEXT: reports one check
  if [ "$2" = ok ]; then echo "ok   $1"; else echo "FAIL $1: $2"; fail=1; fi
}

# The name the desktop's menu gives, the class its entry names, the icon.
start identity --
wid=$(window_of)
props=$(xprop -id "$wid" WM_CLASS _NET_WM_NAME WM_NAME 2>&1)
grep -qF 'WM_CLASS(STRING) = "geodrill", "geodrill"' <<<"$props" &&
  grep -qF '_NET_WM_NAME(UTF8_STRING) = "גאומטון"' <<<"$props" &&
  grep -qF 'WM_NAME(UTF8_STRING) = "גאומטון"' <<<"$props" &&
  check identity-name ok || check identity-name "$props"
out=$(python3 "$here/window_x11_props.py" icon "$wid" "$icon_png" 2>&1) &&
  check identity-icon ok || check identity-icon "$out"
kill -TERM "$pid"; wait "$pid"

# The kiosk: a close request (what a window manager sends for its close
# button and Alt+F4), F11, Alt+Enter and Alt+F4 change nothing and reach not
# the program; the key after the grades brings the title again; the
# teacher's chord ends the run with exit 0.
start kiosk -- --kiosk
wid=$(window_of)
xdotool windowfocus "$wid" 2>/dev/null
python3 "$here/window_x11_props.py" close "$wid"
xdotool key F11 alt+Return alt+F4
sleep 0.5
xdotool key x 2 2 Escape x x
# Time for the new title to be drawn and read its key: the chord below ends
# the run as soon as the window sees it, keys still waiting or not.
sleep 2
if kill -0 "$pid" 2>/dev/null; then check kiosk-stays ok; else check kiosk-stays "ended"; fi
xdotool key ctrl+alt+shift+q
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"; wait "$pid"
  check kiosk-chord "still running after Ctrl+Alt+Shift+Q"
else
  wait "$pid"; rc=$?
  [ "$rc" = 0 ] && tail -1 "$work/kiosk.jsonl" | grep -q '"ev":"exit","code":0' &&
    check kiosk-chord ok || check kiosk-chord "exit $rc, last trace line $(tail -1 "$work/kiosk.jsonl")"
fi

# The trace, whole once the run has ended.
seen=$(python3 - "$work/kiosk.jsonl" <<'PY'
import json, sys
ev = [json.loads(l) for l in open(sys.argv[1], encoding="utf-8")]
keys = [e["code"] for e in ev if e["ev"] == "key"]
titles = sum(1 for e in ev if e["ev"] == "text" and e["text"] == "לוק תריחב")
print(f"keys {keys} sound screens {titles}")
PY
)
[ "$seen" = "keys [120, 50, 50, 27, 120, 120] sound screens 2" ] && check kiosk-keys ok ||
  check kiosk-keys "$seen"

# The lab's own chord (a settings line, as the lab's session takes it): the
# usual one does nothing, the lab's ends the kiosk; with none, only a signal.
for chord in ctrl+alt+k none; do
  mkdir -p "$work/chord-$chord/geodrill"
  echo "kiosk-chord = $chord" >"$work/chord-$chord/geodrill/geodrill.conf"
  start "chord-$chord" XDG_CONFIG_DIRS="$work/chord-$chord" -- --kiosk
  window_of >/dev/null
  xdotool key ctrl+alt+shift+q
  sleep 1
  if ! kill -0 "$pid" 2>/dev/null; then
    wait "$pid"
    check "chord-$chord" "Ctrl+Alt+Shift+Q ended it (exit $?)"
    continue
  fi
  [ "$chord" = none ] || xdotool key "$chord"
  for _ in $(seq 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if [ "$chord" = none ]; then
    kill -0 "$pid" 2>/dev/null && check "chord-$chord" ok || check "chord-$chord" "ended by itself"
    kill -TERM "$pid"
    wait "$pid"
  elif kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"; wait "$pid"
    check "chord-$chord" "still running after $chord"
  else
    wait "$pid"; rc=$?
    [ "$rc" = 0 ] && check "chord-$chord" ok || check "chord-$chord" "exit $rc"
  fi
done

# The pupil picker, from a settings file naming a names file: a click on the
# second name (the first row's second button from the right) picks it, and
# the record's rows carry it.
mkdir -p "$work/picker-settings/geodrill"
printf 'Dana\nNoa\n' >"$work/class.txt"
printf 'pupils = @%s\nrecord = %s\n' "$work/class.txt" "$work/picker.csv" \
  >"$work/picker-settings/geodrill/geodrill.conf"
start picker XDG_CONFIG_HOME="$work/picker-settings" --
wid=$(window_of)
eval "$(xdotool getwindowgeometry --shell "$wid" 2>/dev/null)"
# The button's middle on the 640x480 screen, at the window's scale.
scale=$((${WIDTH:-640} / 640))
xdotool mousemove --window "$wid" $((320 * scale)) $((111 * scale)) click 1
sleep 1
xdotool windowfocus "$wid" 2>/dev/null
xdotool key x 2 2 1 1 Return
sleep 1
kill -TERM "$pid"; wait "$pid"
pupils=$(python3 - "$work/picker.csv" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig")))
print(sorted(set(r[3] for r in rows[1:])), len(rows) - 1)
PY
)
case $pupils in
  "['Noa'] "[1-9]*) check picker-click ok ;;
  *) check picker-click "record's pupils and rows: $pupils" ;;
esac

# A kiosk's next pupil picks for themselves: the last key of a run pressed
# twice, or held down, does not pick a name at the picker it brings.
start picker-ahead -- --kiosk --pupils Dana,Noa --record "$work/picker-ahead.csv"
window_of >/dev/null
# session SECOND-KEY: Noa picked, one wrong answer, the drill left, its grades
# ended by x and SECOND-KEY at once
session() {
  xdotool key Left Return; sleep 0.8
  xdotool key --delay 200 x 2 2 1; sleep 0.8
  xdotool key --delay 150 5 Return; sleep 0.8
  xdotool key --delay 300 Escape Escape; sleep 0.8
  xdotool key --delay 60 x "$1"
}
session Return; sleep 1
session space
xdotool keydown Return; sleep 1.5; xdotool keyup Return; sleep 0.3
session x; sleep 1
kill -TERM "$pid"; wait "$pid"
sessions=$(python3 - "$work/picker-ahead.csv" <<'PY'
import csv, sys
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig")))
print(" ".join(sorted({f"{r[2]}:{r[3]}" for r in rows[1:]})))
PY
)
[ "$sessions" = "1:Noa 2:Noa 3:Noa" ] && check picker-typed-ahead ok ||
  check picker-typed-ahead "sessions and pupils: $sessions"

# Another client destroys the window: the run ends with exit 6, on either path.
for path in gpu surface; do
  start "$path-destroyed" GEODRILL_PRESENT=$path "$gl_leaks" --
  wid=$(wait_window)
  sleep 1
  [ -n "$wid" ] && xdotool windowclose "$wid"
  for _ in $(seq 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid"
    echo "FAIL $path-destroyed: still running after its window ${wid:-(not found)} was destroyed"
    fail=1
  else
    wait "$pid"
    rc=$?
    if [ "$rc" = 6 ]; then echo "ok   $path-destroyed"; else
      echo "FAIL $path-destroyed: exit $rc: $(cat "$work/$path-destroyed.err")"
      fail=1
    fi
  fi
done

# An X server that resets (its last client gone) cuts off whoever connects
# meanwhile. resetting_display: a stand-in for the server's socket that cuts
# off the first two connections, then passes the rest to Xvfb, as display
# :$n (its process $proxy; resetting_display_ends takes it away).
resetting_display() {
  for n in $(seq 90 99); do [ -e "/tmp/.X11-unix/X$n" ] || break; done
  python3 - "/tmp/.X11-unix/X$n" "/tmp/.X11-unix/X${DISPLAY#:}" 2 <<'PY' &
import socket, sys, threading
path, target, cut = sys.argv[1], sys.argv[2], int(sys.argv[3])
listener = socket.socket(socket.AF_UNIX)
listener.bind(path)
listener.listen(16)
def pipe(a, b):
    try:
        while (data := a.recv(65536)):
            b.sendall(data)
    except OSError:
        pass
    for s in (a, b):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
while True:
    client, _ = listener.accept()
    if cut > 0:
        cut -= 1
        client.close()
        continue
    server = socket.socket(socket.AF_UNIX)
    server.connect(target)
    for a, b in ((client, server), (server, client)):
        threading.Thread(target=pipe, args=(a, b), daemon=True).start()
PY
  proxy=$!
  for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
}
resetting_display_ends() {
  kill "$proxy"
  wait "$proxy" 2>/dev/null
  rm -f "/tmp/.X11-unix/X$n"
}
# The display is there, so the window opens.
resetting_display
DISPLAY=:$n GEODRILL_EXIT_AFTER_FIRST_FRAME=1 "$prog" --sound-card none >"$work/reset.out" 2>"$work/reset.err"
rc=$?
resetting_display_ends
if [ "$rc" = 0 ]; then echo "ok   server-reset"; else
  echo "FAIL server-reset: exit $rc: $(cat "$work/reset.err")"
  fail=1
fi

# A window run that cannot start shows why in a message box, which Enter
# closes; then exit 2. A headless one shows none and ends at once.
box_title="התרגול לא יכול להתחיל"
find_box() {
  local w
  for w in $(xdotool search --class "" 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$box_title" ] && { echo "$w"; return; }
  done
}
mkdir -p "$work/settings/geodrill"
echo "scale = huge" >"$work/settings/geodrill/geodrill.conf"
# A record that cannot be written: its folder would be made, but is a file.
echo "not a folder" >"$work/a-file"
# (reset: the box on an X server that is resetting, asked again as the
# window is.)
for what in record setting option reset; do
  case $what in
    record) args=(--record "$work/a-file/r.csv") envs=() ;;
    setting) args=() envs=(XDG_CONFIG_HOME="$work/settings") ;;
    option) args=(--scale 99) envs=() ;;
    reset) resetting_display; args=(--scale 99) envs=(DISPLAY=":$n") ;;
  esac
  env "${envs[@]}" "$prog" --sound-card none "${args[@]}" >"$work/box-$what.out" 2>"$work/box-$what.err" &
  pid=$!
  wid=
  for _ in $(seq 100); do wid=$(find_box); [ -n "$wid" ] && break; sleep 0.1; done
  [ -n "$wid" ] && import -window "$wid" "$work/box-$what.png" 2>/dev/null
  # A box that shows before it reads keys misses an early Enter: press again
  # each second until it has gone.
  for i in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    [ -n "$wid" ] && [ $((i % 10)) = 1 ] && xdotool windowfocus "$wid" key Return 2>/dev/null
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid"
    [ "$what" = reset ] && resetting_display_ends
    echo "FAIL box-$what: still running; box ${wid:-not found}"
    fail=1
    continue
  fi
  wait "$pid"
  rc=$?
  [ "$what" = reset ] && resetting_display_ends
  if [ -z "$wid" ] || [ "$rc" != 2 ] || [ "$(grep -c '^geodrill: ' "$work/box-$what.err")" != 1 ]; then
    echo "FAIL box-$what: box ${wid:-not found}, exit $rc: $(cat "$work/box-$what.err")"
    # SDL's X box draws in a core font of this pattern, or does not show.
    [ -z "$wid" ] && [ -z "$(xlsfonts -fn '-*-*-medium-r-normal--*-120-*-*-*-*-*-*' 2>/dev/null)" ] &&
      echo "     (the X server has no font for the box: xfonts-base is missing)"
    fail=1
  else
    echo "ok   box-$what"
  fi
done
# SIGTERM to a run whose box is up ends the run and the box; SIGKILL leaves
# no box behind either.
for sig in TERM KILL; do
  "$prog" --sound-card none --scale 99 >"$work/box-$sig.out" 2>"$work/box-$sig.err" &
  pid=$!
  wid=
  for _ in $(seq 100); do wid=$(find_box); [ -n "$wid" ] && break; sleep 0.1; done
  kill -$sig "$pid"
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || [ -n "$(find_box)" ] || break
    sleep 0.1
  done
  if [ -z "$wid" ] || kill -0 "$pid" 2>/dev/null || [ -n "$(find_box)" ]; then
    echo "FAIL box-$sig: box ${wid:-not found}, run $(kill -0 "$pid" 2>/dev/null && echo alive || echo gone), box $(find_box)"
    kill -KILL "$pid" 2>/dev/null
    fail=1
  else
    echo "ok   box-$sig"
  fi
  wait "$pid" 2>/dev/null
done

# Headless: the line alone, and no box to wait for.
timeout 10 "$prog" --headless --record "$work/a-file/r.csv" --keys x 2>"$work/box-headless.err"
rc=$?
if [ "$rc" != 2 ] || [ -n "$(find_box)" ]; then
  echo "FAIL box-headless: exit $rc, box $(find_box)"
  fail=1
else
  echo "ok   box-headless"
fi

# A lab's screen, wider than the picture, with no window manager (a session
# started straight on X): full screen and the kiosk take the whole screen
# themselves and show the picture whole, centred at the largest whole scale
# (the title as a headless run's first shot has it).
xvfb 1920x1080
"$prog" --headless --keys x --shots "$work/title-shot" 2>/dev/null
# fills NAME: the screen as the window shows it is the title's shot, within
# a few seconds (a loaded machine may map the window before its first frame)
fills() {
  local out i
  for i in $(seq 50); do
    xwd -root -silent >"$work/$1.xwd" 2>/dev/null
    out=$(python3 "$here/window_x11_props.py" fills "$work/$1.xwd" "$work/title-shot/shot-0001.png" 2>&1) &&
      { check "$1" ok; return; }
    sleep 0.1
  done
  check "$1" "$out"
}
if command -v xwd >/dev/null; then
  for path in gpu surface; do
    for mode in fullscreen kiosk; do
      start "bare-$path-$mode" GEODRILL_PRESENT=$path "$gl_leaks" -- --$mode
      window_of >/dev/null
      fills "bare-$path-$mode"
      kill -TERM "$pid"; wait "$pid"
    done
  done
else
  echo "skip bare-*: xwd missing"
fi

# A second kiosk on the same display says so and ends; the first goes on.
start kiosk-first -- --kiosk
window_of >/dev/null
"$prog" --sound-card none --kiosk >"$work/kiosk-second.out" 2>"$work/kiosk-second.err" &
second=$!
# Its box (Hebrew, as every start-up box) cannot be reached beside the first
# kiosk, which holds the keyboard: it goes by itself after a while, or, as
# here, with the run's SIGTERM.
wid=
for _ in $(seq 100); do wid=$(find_box); [ -n "$wid" ] && break; sleep 0.1; done
kill -TERM "$second"
for _ in $(seq 50); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
kill -KILL "$second" 2>/dev/null
wait "$second"
rc=$?
[ -n "$wid" ] && [ -z "$(find_box)" ] && [ "$rc" = 2 ] && [ "$(wc -l <"$work/kiosk-second.err")" = 1 ] &&
  grep -q '^geodrill: .*kiosk.*already' "$work/kiosk-second.err" && kill -0 "$pid" 2>/dev/null &&
  check kiosk-second ok ||
  check kiosk-second "box ${wid:-not found}, exit $rc, first $(kill -0 "$pid" 2>/dev/null && echo running || echo gone): $(cat "$work/kiosk-second.err")"
kill -TERM "$pid"; wait "$pid"
# Once the first has ended, a kiosk starts again.
start kiosk-again -- --kiosk
expect_stays_open kiosk-again

# Under a window manager (openbox with its own settings, as a desktop has
# it; xfwm4 with Xfce's, in a D-Bus session of its own as a desktop's): its
# keys (Alt+Tab, Alt+F4, Alt+F7 to F11, Ctrl+Alt+arrows), Alt+wheel over the
# window (a desktop switch), Alt+drag, a minimise, full screen removed, the
# window sent to another desktop and asked closed, as a pager asks them,
# leave the kiosk on the screen, full screen, with the keys; the teacher's
# chord still ends it.
# on_screen WHAT [DESKTOP]: the window mapped, full screen, focused, with
# that desktop shown (the first by default)
on_screen() {
  local state map focus desk i
  for i in $(seq 30); do
    state=$(xprop -id "$wid" _NET_WM_STATE 2>&1)
    map=$(xwininfo -id "$wid" 2>&1 | grep -o 'Map State: [A-Za-z]*')
    focus=$(xdotool getwindowfocus 2>&1)
    desk=$(xprop -root _NET_CURRENT_DESKTOP 2>&1)
    [[ $state == *_NET_WM_STATE_FULLSCREEN* && $map == *IsViewable && $focus == "$wid" &&
       $desk == *"= ${2:-0}" ]] && { check "$wm-$1" ok; return; }
    sleep 0.1
  done
  check "$wm-$1" "$state; $map; focus $focus (window $wid of $(xdotool search --pid "$pid" | tr "\\n" " ")); $desk"
}
for wm in openbox xfwm4; do
  if ! command -v $wm >/dev/null || { [ $wm = xfwm4 ] && ! command -v dbus-daemon >/dev/null; }; then
    echo "skip $wm: not installed"
    continue
  fi
  # Only once it is ready: a window mapped while the window manager starts
  # may never be shown, and SDL waits for that for ever.
  rm -f "$work/wm-ready"
  case $wm in
    openbox)
      XDG_CONFIG_DIRS=/etc/xdg openbox --config-file /etc/xdg/openbox/rc.xml \
        --startup "touch '$work/wm-ready'" >"$work/openbox.log" 2>&1 &
      wm_pid=$!
      for _ in $(seq 100); do [ -e "$work/wm-ready" ] && break; sleep 0.1; done
      ;;
    xfwm4)
      # Its settings come over a session bus of its own, which ends with
      # the test; no accessibility bus is asked for.
      dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
      helpers+=($!)
      for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.05; done
      DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus") XDG_CONFIG_DIRS=/etc/xdg NO_AT_BRIDGE=1 \
        xfwm4 >"$work/xfwm4.log" 2>&1 &
      wm_pid=$!
      for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
      done
      ;;
  esac
  helpers+=($wm_pid)
  start "$wm" -- --kiosk
  wid=$(window_of)
  on_screen start
  # Alt+Tab and Alt+wheel do not even hide it for a moment.
  xev -id "$wid" -event structure >"$work/$wm-xev.txt" 2>&1 &
  xev=$!
  sleep 0.3
  xdotool key alt+Tab
  sleep 0.5
  on_screen alt-tab
  xdotool mousemove 960 540 keydown alt click 5 click 5 keyup alt
  sleep 0.5
  on_screen alt-wheel
  kill "$xev"; wait "$xev" 2>/dev/null
  grep -q UnmapNotify "$work/$wm-xev.txt" &&
    check "$wm-unhidden" "hidden on the way: $(grep -c UnmapNotify "$work/$wm-xev.txt") unmaps" ||
    check "$wm-unhidden" ok
  # A desktop switched from outside: the kiosk is on every desktop.
  xdotool set_desktop 1
  sleep 0.5
  on_screen desktop-switch 1
  xdotool set_desktop 0
  xdotool windowminimize "$wid"
  sleep 0.5
  on_screen minimised
  python3 "$here/window_x11_props.py" unfullscreen "$wid"
  sleep 0.5
  on_screen unfullscreened
  python3 "$here/window_x11_props.py" net-close "$wid"
  sleep 0.5
  on_screen closed
  python3 "$here/window_x11_props.py" to-desktop "$wid" 2
  sleep 0.5
  on_screen sent-away 2
  command -v xwd >/dev/null && fills "$wm-picture"
  # The window manager's keys and Alt+drag: those that reach the program
  # are read as any other.
  for k in alt+shift+Tab alt+F4 alt+F7 alt+F8 alt+F9 alt+F10 alt+F11 ctrl+alt+Left ctrl+alt+Right; do
    xdotool key $k
    sleep 0.2
  done
  xdotool mousemove 960 540 keydown alt mousedown 1 mousemove 300 200 mouseup 1 keyup alt
  sleep 0.5
  on_screen keys 2
  xdotool key x 2 2
  sleep 1
  xdotool key ctrl+alt+shift+q
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"; wait "$pid"
    check "$wm-chord" "still running after Ctrl+Alt+Shift+Q"
  else
    wait "$pid"; rc=$?
    # F7 to F10 and the arrows as the drill reads them, then x 2 2
    keys=$(grep -o '"ev":"key","code":[0-9]*' "$work/$wm.jsonl" | cut -d: -f3 | tr '\n' ' ')
    [ "$rc" = 0 ] && [ "$keys" = "0 65 0 66 0 67 0 68 0 75 0 77 120 50 50 " ] && check "$wm-chord" ok ||
      check "$wm-chord" "exit $rc, keys read: $keys"
  fi
  kill "$wm_pid"; wait "$wm_pid" 2>/dev/null
done
exit $fail
