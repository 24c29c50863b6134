#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Every figure of geodrill against the bare program that does the same work,
measured side by side and interleaved (round by round, the order swapped each
round), so that a busy machine weighs on both alike. Called by bench/run.sh
inside a virtual display; prints a Markdown table: each side's median and
spread, and the ratio of the medians with its 95% interval (the medians'
ratio over resamples of both sides).

usage: measure.py BUILD_DIR   (ROUNDS=N in the environment: rounds, default 5)
"""
import glob
import json
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from key_script import key_script

build = os.path.abspath(sys.argv[1])
rounds = int(os.environ.get("ROUNDS", "5"))
geo = os.path.join(build, "geodrill")
bench = os.path.join(build, "bench")
probe = os.path.join(bench, "xprobe")
shim = os.path.join(bench, "libunbuffered_open.so")
work = tempfile.mkdtemp(prefix="geodrill-bench-")
quiet = subprocess.DEVNULL
silent_audio = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": "/dev/null"}
rows = []  # (figure, unit, geodrill values, bare values or None, how to show the spread)
notes = []  # rows refused, and why
loads = [os.getloadavg()[0]]


# No settings of the machine's or of the user's (/etc/xdg/geodrill,
# ~/.config/geodrill): each run starts as a fresh installation does.
os.makedirs(os.path.join(work, "xdg"))
no_settings = {"XDG_CONFIG_DIRS": os.path.join(work, "xdg"), "XDG_CONFIG_HOME": os.path.join(work, "xdg")}


def env(extra):
    e = dict(os.environ)
    e.update(no_settings)
    e.update(extra)
    return e


def spawn(cmd, extra=None):
    return subprocess.Popen(cmd, env=env(extra or {}), stdout=quiet, stderr=quiet)


def stop(p):
    p.terminate()
    try:
        p.wait(5)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()


def xprobe(*args):
    out = subprocess.run([probe, *args], check=True, capture_output=True, text=True, timeout=600)
    return [float(v) for v in out.stdout.split()]


def cpu_ns(pid):
    """CPU time of every thread of a process so far (scheduler's account)."""
    total = 0
    for f in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(f) as fh:
                total += int(fh.read().split()[0])
        except OSError:
            pass
    return total


def wakeups(pid):
    """Context switches of every thread of a process so far: each time one
    of them slept and woke, or was put off the CPU."""
    total = 0
    for f in glob.glob(f"/proc/{pid}/task/*/status"):
        try:
            with open(f) as fh:
                for line in fh:
                    if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                        total += int(line.split()[1])
        except OSError:
            pass
    return total


def idle_ms_per_s(p, seconds=2.0):
    """CPU (ms a second) and wake-ups (a second) of an idle process."""
    c0, w0, t0 = cpu_ns(p.pid), wakeups(p.pid), time.monotonic()
    time.sleep(seconds)
    dt = time.monotonic() - t0
    return (cpu_ns(p.pid) - c0) / 1e6 / dt, (wakeups(p.pid) - w0) / dt


def first_frame(cmd, extra):
    """Time from the start to the X server's first Damage event on a window
    the program made (its first frame on the screen, as xprobe sees it)."""
    out = subprocess.run([probe, "first", *cmd], env=env(extra), check=True, capture_output=True,
                         text=True, timeout=60)
    return float(out.stdout.split()[0]) / 1e3


def interleave(pairs):
    """Runs each (geodrill, bare) pair of callables round by round, swapping
    which goes first each round; returns their values."""
    g_all, b_all = [], []
    for r in range(rounds):
        order = [0, 1] if r % 2 == 0 else [1, 0]
        for i in order:
            vals = pairs[i]()
            (g_all if i == 0 else b_all).extend(vals if isinstance(vals, list) else [vals])
    return g_all, b_all


def add(figure, unit, g, b, spread="range"):
    """spread: "range" (min–max) or "p95" (min–95th percentile: the worst
    left out, where a rare stall on the shared machine would show instead
    of the figure)."""
    rows.append((figure, unit, g, b, spread))
    print(f"  measured: {figure}", file=sys.stderr, flush=True)


def peak_kib(pid):
    """The peak resident memory of a running process (VmHWM)."""
    with open(f"/proc/{pid}/status") as fh:
        for line in fh:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


# --- start-up: first frame and peak memory --------------------------------
def startup():
    first = {"GEODRILL_EXIT_AFTER_FIRST_FRAME": "1", **silent_audio}
    for label, gcmd, bcmd in [
        ("640x480", [geo, "--scale", "1"], [os.path.join(bench, "bare_sdl"), "640", "480"]),
        ("1280x960", [geo, "--scale", "2"], [os.path.join(bench, "bare_sdl"), "1280", "960"]),
    ]:
        for _ in range(2):  # warm-up
            first_frame(gcmd, first)
            first_frame(bcmd, first)
        res = {"g": [], "b": []}
        for r in range(rounds * 4):
            for who in (["g", "b"] if r % 2 == 0 else ["b", "g"]):
                res[who].append(first_frame(gcmd if who == "g" else bcmd, first))
        add(f"first frame {label}", "ms", res["g"], res["b"])


# --- peak memory --------------------------------------------------------------
# One round at rest: cmd started with env, its window waited for and
# settle_s more, then measure(process) taken before it is stopped.
def settled(cmd, env, window, settle_s, measure):
    p = spawn(cmd, env)
    try:
        xprobe("keys", window)
        time.sleep(settle_s)
        return measure(p)
    finally:
        stop(p)


# At the title, 3 s on: the window shown, the audio device open (it opens
# after the first frame) and its idle time past; the bare program with its
# window and an audio device open. Both with the disk driver.
def memory():
    for label, scale, size in [("640x480", "1", ["640", "480"]), ("1280x960", "2", ["1280", "960"])]:
        def peak(p):
            return peak_kib(p.pid) / 1024

        def geodrill_round():
            return settled([geo, "--scale", scale], silent_audio, "geodrill", IDLE_SETTLE_S, peak)

        def bare_round():
            return settled([os.path.join(bench, "bare_app"), "idle", *size, "256"], silent_audio,
                           "bare", IDLE_SETTLE_S, peak)

        g, b = interleave([geodrill_round, bare_round])
        add(f"peak memory at the title, {label}, audio device open", "MiB", g, b)


# --- idle CPU and key to frame ----------------------------------------------
# geodrill closes an audio device that has had nothing to play for 2 s; each
# state is measured after longer than that, beside the bare program with an
# audio device open (the least a program with sound does: its device asks
# for a buffer every 5.8 ms) and with none.
IDLE_SETTLE_S = 3.0


def idle_and_frame():
    idle = {"title": [], "menu": [], "answer field": []}
    frame_g = []

    def geodrill_round():
        p = spawn([geo, "--scale", "2"], silent_audio)
        try:
            xprobe("keys", "geodrill")  # waits for the window
            time.sleep(IDLE_SETTLE_S)  # the audio device opens after the first frame
            idle["title"].append(idle_ms_per_s(p))
            xprobe("keys", "geodrill", "x", "2", "1")
            time.sleep(IDLE_SETTLE_S)
            idle["menu"].append(idle_ms_per_s(p))
            xprobe("keys", "geodrill", "1")
            time.sleep(IDLE_SETTLE_S)
            idle["answer field"].append(idle_ms_per_s(p))
            frame_g.extend(xprobe("frame", "geodrill", "20", "1", "BackSpace"))
        finally:
            stop(p)
        return []

    bare_device, bare_none, frame_b = [], [], []

    def bare_round():
        for samples, into in (("256", bare_device), ("0", bare_none)):
            p = spawn([os.path.join(bench, "bare_app"), "idle", "1280", "960", samples], silent_audio)
            try:
                xprobe("keys", "bare")
                time.sleep(IDLE_SETTLE_S)
                into.append(idle_ms_per_s(p))
            finally:
                stop(p)
        p = spawn([os.path.join(bench, "bare_app"), "frame", "1280", "960"])
        try:
            xprobe("keys", "bare")
            # As long as geodrill has been up before its first key: SDL
            # finishes setting the window up after it is shown (with no
            # window manager, a key then waited up to 2 s on both sides).
            time.sleep(IDLE_SETTLE_S)
            frame_b.extend(xprobe("frame", "bare", "20", "1", "BackSpace"))
        finally:
            stop(p)
        return []

    interleave([geodrill_round, bare_round])
    for state, vals in idle.items():
        add(f"idle CPU at the {state} (bare: audio device open)", "ms/s", [v[0] for v in vals],
            [v[0] for v in bare_device])
        add(f"idle wake-ups at the {state} (bare: audio device open)", "1/s", [v[1] for v in vals],
            [v[1] for v in bare_device])
    add("idle CPU at the title (bare: no audio device)", "ms/s", [v[0] for v in idle["title"]],
        [v[0] for v in bare_none])
    add("idle wake-ups at the title (bare: no audio device)", "1/s", [v[1] for v in idle["title"]],
        [v[1] for v in bare_none])
    add("key to changed frame, 1280x960", "ms", [v / 1e3 for v in frame_g], [v / 1e3 for v in frame_b],
        spread="p95")


# --- key to tone --------------------------------------------------------------
def tone():
    fifo = os.path.join(work, "audio.fifo")
    os.mkfifo(fifo)
    device = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": fifo, "LD_PRELOAD": shim}
    # A tone starts anywhere in a 5.8 ms buffer: its medians settle only
    # over many presses (8 a round; 3 after each 4 s of silence).
    per_round = 8

    # geodrill at chapter 1 with tones and no voices, then a wrong answer (1)
    # and Enter: the siren starts as the answer is judged. `silence`: after
    # that many ms of silence. `record`: with --record.
    def geodrill_round(silence=None, record=False):
        def round_():
            n = 3 if silence else per_round
            args = [geo, "--scale", "2"]
            if record:
                path = os.path.join(work, "record.csv")
                if os.path.exists(path):
                    os.remove(path)
                args += ["--record", path]
            p = spawn(args, device)
            try:
                xprobe("keys", "geodrill", "x", "2", "1", "1")
                extra = [str(silence)] if silence else []
                return xprobe("tone", "geodrill", fifo, "256", str(n), "1", "Return", "x", *extra)
            finally:
                stop(p)
        return round_

    def bare_round(silence=None):
        def round_():
            n = 3 if silence else per_round
            p = spawn([os.path.join(bench, "bare_app"), "tone", "1280", "960", "256"], device)
            try:
                extra = [str(silence)] if silence else []
                return xprobe("tone", "bare", fifo, "256", str(n), "-", "space", "-", *extra)
            finally:
                stop(p)
        return round_

    for figure, g_round, b_round in [
        ("key to first tone sample at the device (256 samples)", geodrill_round(), bare_round()),
        ("key to first tone sample at the device, --record", geodrill_round(record=True),
         bare_round()),
        # After 4 s of silence (geodrill's device closed after 2 s, opened
        # again by the tone), beside the bare program's device that never stops.
        ("key to first tone sample at the device, after 4 s of silence",
         geodrill_round(silence=4000), bare_round(silence=4000)),
    ]:
        g, b = interleave([g_round, b_round])
        add(figure, "ms", [v / 1e3 for v in g], [v / 1e3 for v in b])


# --- CPU per present ----------------------------------------------------------
# The program's CPU and the X server's for each present (the server copies
# the pixels to the screen: as much work again). The bare program fills and
# sends what geodrill changes: the picture's area (centred, with black
# borders, on the full screen), or the answer field's rectangle (the digit's
# bar, 41x17 pixels, at the window's scale).
def present():
    refused = []

    def run(cmd, named):
        out = subprocess.run(cmd, check=True, capture_output=True, text=True, timeout=300)
        fields = out.stdout.split()
        if fields[2] != named:
            refused.append(f"{os.path.basename(cmd[0])} {' '.join(cmd[1:])}: window {fields[2]}, not {named}")
        return float(fields[0]) + float(fields[3])

    # Full screen is the window manager's to give (_NET_WM_STATE_FULLSCREEN):
    # on a display with none, both windows keep the size they were made
    # with (geodrill's 1280x960, the bare one's 640x480) while SDL's
    # surface is 1920x1080, and the X server copies only what falls inside
    # each, no longer the same work.
    wm = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                        text=True).stdout if shutil.which("xprop") else ""
    for label, arg, size, named, scale, at in [
        ("scale 1 (640x480)", "1", ["640", "480"], "640x480", 1, (0, 0)),
        ("scale 2 (1280x960)", "2", ["1280", "960"], "1280x960", 2, (0, 0)),
        ("scale 3 (1920x1440)", "3", ["1920", "1440"], "1920x1440", 3, (0, 0)),
        ("scale 4 (2560x1920)", "4", ["2560", "1920"], "2560x1920", 4, (0, 0)),
        ("full screen (1920x1080, the picture 1280x960)", "full", ["640", "480"], "1920x1080", 2,
         (320, 60)),
    ]:
        if arg == "full" and "window id" not in wm:
            notes.append(f"CPU per present, {label}: refused, no window manager on this display "
                         "to make a window full screen")
            continue
        mode = "full" if arg == "full" else "window"
        bare = [os.path.join(bench, "bare_app"), "present", *size, "200", mode]
        x, y = at
        picture = [str(x), str(y), str(640 * scale), str(480 * scale)]
        digit = [str(x + 300 * scale), str(y + 232 * scale), str(41 * scale), str(17 * scale)]
        whole, text, fill_whole, fill_digit = [], [], [], []
        refused.clear()
        for r in range(rounds):
            jobs = [
                lambda: whole.append(run([os.path.join(bench, "present_bench"), arg, "200", "whole"], named)),
                lambda: text.append(run([os.path.join(bench, "present_bench"), arg, "200", "text"], named)),
                lambda: fill_whole.append(run(bare + picture, named)),
                lambda: fill_digit.append(run(bare + digit, named)),
            ]
            for j in jobs if r % 2 == 0 else reversed(jobs):
                j()
        if refused:
            # A window of another size measures another figure: no row for it.
            notes.append(f"CPU per present, {label}: refused, {refused[0]}")
            print(f"  refused: CPU per present, {label} ({refused[0]})", file=sys.stderr, flush=True)
            continue
        add(f"CPU per present with the X server's, {label}, every pixel changed", "us", whole,
            fill_whole)
        add(f"CPU per present with the X server's, {label}, one answer digit changed", "us", text,
            fill_digit)


# --- the sound server -----------------------------------------------------------
# PulseAudio of its own (a null sink, no sound card), and what it spends
# while geodrill waits at its title: with geodrill's device closed after its
# idle time, beside the bare program's device open, and beside no client at
# all. Then key to tone after 4 s of silence through it: a recorder of the
# sink (parec) into the probe, the same path for both.
def sound_server():
    if not (shutil.which("pulseaudio") and shutil.which("parec")):
        notes.append("the sound server: not measured (no pulseaudio or parec)")
        return
    run_dir = os.path.join(work, "pulse")
    os.makedirs(run_dir, exist_ok=True)
    pulse_env = {"XDG_RUNTIME_DIR": run_dir, "HOME": run_dir, "SDL_AUDIODRIVER": "pulseaudio"}
    # The device opens after the first frame, closes 2 s after its last
    # sound, and PulseAudio takes up to 1.5 s to let it go.
    settle_s = 5.0
    server = spawn(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                    "--load=module-null-sink sink_name=bench", "--load=module-native-protocol-unix",
                    "--log-target=stderr"], {"XDG_RUNTIME_DIR": run_dir, "HOME": run_dir})
    try:
        for _ in range(100):
            if os.path.exists(os.path.join(run_dir, "pulse", "native")):
                break
            time.sleep(0.1)
        time.sleep(0.5)

        def server_cpu(seconds=3.0):
            c0, t0 = cpu_ns(server.pid), time.monotonic()
            time.sleep(seconds)
            return (cpu_ns(server.pid) - c0) / 1e6 / (time.monotonic() - t0)

        def geodrill_round():
            return settled([geo, "--scale", "2"], pulse_env, "geodrill", settle_s,
                           lambda p: server_cpu())

        def bare_round():
            return settled([os.path.join(bench, "bare_app"), "idle", "1280", "960", "256"],
                           pulse_env, "bare", settle_s, lambda p: server_cpu())

        g, b = interleave([geodrill_round, bare_round])
        none = [server_cpu() for _ in range(rounds)]
        add("sound server's CPU, geodrill at the title (bare: audio device open)", "ms/s", g, b)
        add("sound server's CPU, geodrill at the title (bare: no client)", "ms/s", g, none)

        fifo = os.path.join(work, "pulse.fifo")
        os.mkfifo(fifo)

        def through_server(cmd, name, pre, key, post):
            p = spawn(cmd, pulse_env)
            rec = None
            try:
                if name == "geodrill":
                    xprobe("keys", "geodrill", "x", "2", "1", "1")
                else:
                    xprobe("keys", "bare")
                probe_p = subprocess.Popen([probe, "tone", name, fifo, "1", "3", pre, key, post, "4000"],
                                           env=env(pulse_env), stdout=subprocess.PIPE, text=True)
                with open(fifo, "wb") as sink:
                    rec = subprocess.Popen(["parec", "-d", "bench.monitor", "--raw", "--format=s16le",
                                            "--rate=44100", "--channels=1", "--latency-msec=2"],
                                           env=env(pulse_env), stdout=sink, stderr=quiet)
                out, _ = probe_p.communicate(timeout=120)
                if probe_p.returncode:
                    raise RuntimeError(f"xprobe tone {name} through the sound server failed")
                return [float(v) / 1e3 for v in out.split()]
            finally:
                if rec:
                    stop(rec)
                stop(p)

        g, b = interleave([
            lambda: through_server([geo, "--scale", "2"], "geodrill", "1", "Return", "x"),
            lambda: through_server([os.path.join(bench, "bare_app"), "tone", "1280", "960", "256"],
                                   "bare", "-", "space", "-"),
        ])
        add("key to tone through the sound server, after 4 s of silence (geodrill's device closed)",
            "ms", g, b)
    finally:
        stop(server)


# --- headless -----------------------------------------------------------------
def headless():
    runs = [
        ("headless, 10,000 exercises, no output", 10000, []),
        ("headless, 20,000 exercises, no output", 20000, []),
        ("headless, 10,000 exercises, --trace", 10000, ["--trace", os.path.join(work, "t.jsonl")]),
        ("headless, 200 exercises, --shots", 200, ["--shots", os.path.join(work, "shots")]),
        ("headless, 10,000 exercises, --record", 10000, ["--record", os.path.join(work, "r.csv")]),
    ]
    for label, n, opts in runs:
        script = key_script(n, work)
        vals = []
        for _ in range(rounds):
            if os.path.exists(os.path.join(work, "r.csv")):
                os.remove(os.path.join(work, "r.csv"))
            shutil.rmtree(os.path.join(work, "shots"), ignore_errors=True)
            os.makedirs(os.path.join(work, "shots"))
            t0 = time.perf_counter()
            subprocess.run([geo, "--headless", "--keys-file", script, "--max-virtual-s", "10000000", *opts],
                           env=env({}), check=True, stdout=quiet, stderr=quiet, timeout=600)
            vals.append(n / (time.perf_counter() - t0))
        add(label, "exercises/s", vals, None)
    shutil.rmtree(os.path.join(work, "shots"), ignore_errors=True)


# --- the page -----------------------------------------------------------------
def page():
    """The page's first frame beside a bare emscripten page, in headless
    Chromium (bench/web_startup.mjs), when the page and the browser tests'
    packages are built."""
    src = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if not (os.path.exists(os.path.join(src, "build/web/index.html"))
            and os.path.isdir(os.path.join(src, "tests/web/node_modules"))):
        notes.append("the page: not measured (no build/web or tests/web/node_modules)")
        return
    out = subprocess.run(["node", os.path.join(src, "bench/web_startup.mjs"), str(rounds * 3)],
                         check=True, capture_output=True, text=True, timeout=900)
    r = json.loads(out.stdout.strip().splitlines()[-1])
    kib = lambda xs: [x / 1024 for x in xs]
    for where, at in (("on 127.0.0.1", r), ("a phone on a slow link (1.6 Mbit/s, 150 ms, CPU 4× slower)", r["phone"])):
        for yard in ("bare", "floor"):
            name = "bare page" if yard == "bare" else "floor: the same page around a one-frame program"
            add(f"page first frame, {where} (bare: {name})", "ms", at["geodrill"]["ms"], at[yard]["ms"])
        add(f"page title whole, {where} (bare: the bare page's one frame)", "ms",
            at["geodrill"]["titleMs"], at["bare"]["titleMs"])
    add("page bytes before its first frame, brotli", "KiB", kib(r["geodrill"]["bytes"]), kib(r["bare"]["bytes"]))
    add("page bytes before its title is whole, brotli", "KiB", kib(r["geodrill"]["titleBytes"]),
        kib(r["bare"]["titleBytes"]))


def fmt(vals, spread="range"):
    if not vals:
        return "–"
    m = statistics.median(vals)
    hi = max(vals)
    if spread == "p95" and len(vals) >= 20:
        hi = sorted(vals)[int(0.95 * (len(vals) - 1))]
    digits = 0 if m >= 100 else 2
    return f"{m:.{digits}f} ({min(vals):.{digits}f}–{hi:.{digits}f})"


def ratio_interval(g, b, draws=2000):
    """The ratio of the medians and its 95% interval: the same ratio over
    resamples (with replacement) of both sides."""
    mb = statistics.median(b)
    if mb <= 0:
        return "–"
    rnd = random.Random(1)
    ratios = []
    for _ in range(draws):
        rb = statistics.median(rnd.choices(b, k=len(b)))
        if rb > 0:
            ratios.append(statistics.median(rnd.choices(g, k=len(g))) / rb)
    ratios.sort()
    lo, hi = ratios[int(0.025 * len(ratios))], ratios[int(0.975 * len(ratios)) - 1]
    return f"{statistics.median(g) / mb:.2f} ({lo:.2f}–{hi:.2f})"


def main():
    steps = [startup, memory, idle_and_frame, tone, present, sound_server, headless, page]
    only = os.environ.get("ONLY")
    for step in steps:
        if only and step.__name__ not in only.split(","):
            continue
        step()
        loads.append(os.getloadavg()[0])
    print(f"rounds: {rounds}; load average (1 min) during the run: "
          f"{min(loads):.1f} to {max(loads):.1f} on {os.cpu_count()} cores\n")
    print("| figure | unit | geodrill median (min–max) | bare median (min–max) | ratio (95% interval) |")
    print("|---|---|---|---|---|")
    for figure, unit, g, b, spread in rows:
        ratio = ratio_interval(g, b) if b else "–"
        print(f"| {figure} | {unit} | {fmt(g, spread)} | {fmt(b, spread)} | {ratio} |")
    for n in notes:
        print(f"\n{n}")
    shutil.rmtree(work, ignore_errors=True)


main()
