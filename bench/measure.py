#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Every figure of geodrill against the bare program that does the same work,
measured side by side and interleaved (round by round, the order swapped each
round), so that a busy machine weighs on both alike. Called by bench/run.sh
inside a virtual display; prints a Markdown table.

usage: measure.py BUILD_DIR   (ROUNDS=N in the environment: rounds, default 5)
"""
import glob
import json
import os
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
rows = []  # (figure, unit, geodrill values, bare values or None)
notes = []  # rows refused, and why
loads = [os.getloadavg()[0]]


def env(extra):
    e = dict(os.environ)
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
    the program made (its first frame on the screen, as xprobe sees it), and
    its peak memory (the program ends at its first frame)."""
    out = subprocess.run([probe, "first", *cmd], env=env(extra), check=True, capture_output=True,
                         text=True, timeout=60)
    us, kib = out.stdout.split()[:2]
    return float(us) / 1e3, int(kib) / 1024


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


def add(figure, unit, g, b):
    rows.append((figure, unit, g, b))
    print(f"  measured: {figure}", file=sys.stderr, flush=True)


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
        add(f"first frame {label}", "ms", [v[0] for v in res["g"]], [v[0] for v in res["b"]])
        add(f"peak memory {label}", "MiB", [v[1] for v in res["g"]], [v[1] for v in res["b"]])


# --- idle CPU and key to frame ----------------------------------------------
# geodrill pauses an audio device that has had nothing to play for 2 s; each
# state is measured after longer than that, beside the bare program with no
# audio device at all.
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

    bare_idle, frame_b = [], []

    def bare_round():
        p = spawn([os.path.join(bench, "bare_app"), "idle", "1280", "960", "0"], silent_audio)
        try:
            xprobe("keys", "bare")
            time.sleep(1.0)
            bare_idle.append(idle_ms_per_s(p))
        finally:
            stop(p)
        p = spawn([os.path.join(bench, "bare_app"), "frame", "1280", "960"])
        try:
            xprobe("keys", "bare")
            frame_b.extend(xprobe("frame", "bare", "20", "1", "BackSpace"))
        finally:
            stop(p)
        return []

    interleave([geodrill_round, bare_round])
    for state, vals in idle.items():
        add(f"idle CPU at the {state} (bare: no audio device)", "ms/s", [v[0] for v in vals],
            [v[0] for v in bare_idle])
        add(f"idle wake-ups at the {state} (bare: no audio device)", "1/s", [v[1] for v in vals],
            [v[1] for v in bare_idle])
    add("key to changed frame, 1280x960", "ms", [v / 1e3 for v in frame_g], [v / 1e3 for v in frame_b])


# --- key to tone --------------------------------------------------------------
def tone():
    fifo = os.path.join(work, "audio.fifo")
    os.mkfifo(fifo)
    device = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": fifo, "LD_PRELOAD": shim}
    per_round = 3

    # geodrill at chapter 1 with tones and no voices, then a wrong answer (1)
    # and Enter: the siren starts as the answer is judged. `silence`: after
    # that many ms of silence. `record`: with --record.
    def geodrill_round(silence=None, record=False):
        def round_():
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
                return xprobe("tone", "geodrill", fifo, "256", str(per_round), "1", "Return", "x",
                              *extra)
            finally:
                stop(p)
        return round_

    def bare_round(silence=None):
        def round_():
            p = spawn([os.path.join(bench, "bare_app"), "tone", "1280", "960", "256"], device)
            try:
                extra = [str(silence)] if silence else []
                return xprobe("tone", "bare", fifo, "256", str(per_round), "-", "space", "-", *extra)
            finally:
                stop(p)
        return round_

    for figure, g_round, b_round in [
        ("key to first tone sample at the device (256 samples)", geodrill_round(), bare_round()),
        ("key to first tone sample at the device, --record", geodrill_round(record=True),
         bare_round()),
        # After 4 s of silence (geodrill's device paused after 2 s), beside the
        # bare program's device that never stops.
        ("key to first tone sample at the device, after 4 s of silence",
         geodrill_round(silence=4000), bare_round(silence=4000)),
    ]:
        g, b = interleave([g_round, b_round])
        add(figure, "ms", [v / 1e3 for v in g], [v / 1e3 for v in b])


# --- CPU per present ----------------------------------------------------------
def present():
    refused = []

    def run(cmd, named):
        out = subprocess.run(cmd, check=True, capture_output=True, text=True, timeout=300)
        fields = out.stdout.split()
        if fields[2] != named:
            refused.append(f"{os.path.basename(cmd[0])} {' '.join(cmd[1:])}: window {fields[2]}, not {named}")
        return float(fields[0])

    for label, arg, bare, named in [
        ("scale 1 (640x480)", "1", ["640", "480"], "640x480"),
        ("scale 2 (1280x960)", "2", ["1280", "960"], "1280x960"),
        ("scale 3 (1920x1440)", "3", ["1920", "1440"], "1920x1440"),
        ("scale 4 (2560x1920)", "4", ["2560", "1920"], "2560x1920"),
        ("full screen (1920x1080)", "full", ["640", "480", "200", "full"], "1920x1080"),
    ]:
        bare_cmd = [os.path.join(bench, "bare_app"), "present", *bare]
        if len(bare) == 2:
            bare_cmd.append("200")
        whole, text, fill = [], [], []
        refused.clear()
        for r in range(rounds):
            jobs = [
                lambda: whole.append(run([os.path.join(bench, "present_bench"), arg, "200", "whole"], named)),
                lambda: text.append(run([os.path.join(bench, "present_bench"), arg, "200", "text"], named)),
                lambda: fill.append(run(bare_cmd, named)),
            ]
            for j in jobs if r % 2 == 0 else reversed(jobs):
                j()
        if refused:
            # A window of another size measures another figure: no row for it.
            notes.append(f"CPU per present, {label}: refused, {refused[0]}")
            print(f"  refused: CPU per present, {label} ({refused[0]})", file=sys.stderr, flush=True)
            continue
        add(f"CPU per present, {label}, every pixel changed", "us", whole, fill)
        add(f"CPU per present, {label}, one answer digit changed", "us", text, fill)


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
                           check=True, stdout=quiet, stderr=quiet, timeout=600)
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
    add("page first frame, served gzipped", "ms", r["geodrill"]["ms"], r["bare"]["ms"])
    add("page first frame, a phone on a slow link (1.6 Mbit/s, 150 ms, CPU 4× slower)", "ms",
        r["phone"]["geodrill"]["ms"], r["phone"]["bare"]["ms"])
    add("page bytes before its first frame, gzipped", "KiB", [r["geodrill"]["bytes"] / 1024], [r["bare"]["bytes"] / 1024])


def fmt(vals):
    if not vals:
        return "–"
    m = statistics.median(vals)
    digits = 0 if m >= 100 else 2
    return f"{m:.{digits}f} ({min(vals):.{digits}f}–{max(vals):.{digits}f})"


def main():
    steps = [startup, idle_and_frame, tone, present, headless, page]
    only = os.environ.get("ONLY")
    for step in steps:
        if only and step.__name__ not in only.split(","):
            continue
        step()
        loads.append(os.getloadavg()[0])
    print(f"rounds: {rounds}; load average (1 min) during the run: "
          f"{min(loads):.1f} to {max(loads):.1f} on {os.cpu_count()} cores\n")
    print("| figure | unit | geodrill median (min–max) | bare median (min–max) | ratio |")
    print("|---|---|---|---|---|")
    for figure, unit, g, b in rows:
        ratio = "–"
        if b:
            mb = statistics.median(b)
            ratio = f"{statistics.median(g) / mb:.2f}" if mb > 0 else "–"
        print(f"| {figure} | {unit} | {fmt(g)} | {fmt(b)} | {ratio} |")
    for n in notes:
        print(f"\n{n}")
    shutil.rmtree(work, ignore_errors=True)


main()
