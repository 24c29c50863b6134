#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""What the teacher's record costs: key to tone in the window and headless
exercises per second, each with --record and without it, interleaved round
by round; and the peak memory of reading a large record. Called by
bench/record.sh inside a virtual display; prints a Markdown table.

usage: record.py BUILD_DIR   (ROUNDS=N in the environment: rounds, default 5)
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

from key_script import key_script

build = os.path.abspath(sys.argv[1])
rounds = int(os.environ.get("ROUNDS", "5"))
geo = os.environ.get("GEODRILL") or os.path.join(build, "geodrill")  # GEODRILL=: another build
bench = os.path.join(build, "bench")
probe = os.path.join(bench, "xprobe")
shim = os.path.join(bench, "libunbuffered_open.so")
# On the build's own disk: a tmpfs would make every sync free.
work = tempfile.mkdtemp(prefix="record-bench-", dir=build)
quiet = subprocess.DEVNULL
rows = []  # (figure, unit, with --record, without)


def xprobe(*args):
    out = subprocess.run([probe, *args], check=True, capture_output=True, text=True, timeout=600)
    return [float(v) for v in out.stdout.split()]


def both(measure):
    """measure(record_path or None) per round, the order swapped each round."""
    with_rec, without = [], []
    for r in range(rounds):
        record = os.path.join(work, f"r{r}.csv")
        jobs = [lambda: with_rec.extend(measure(record)), lambda: without.extend(measure(None))]
        for j in jobs if r % 2 == 0 else reversed(jobs):
            j()
    return with_rec, without


def tone():
    fifo = os.path.join(work, "audio.fifo")
    os.mkfifo(fifo)
    device = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=fifo, LD_PRELOAD=shim)
    per_round = max(1, 30 // rounds)

    def measure(record):
        extra = ["--record", record] if record else []
        p = subprocess.Popen([geo, "--scale", "2", *extra], env=device, stdout=quiet, stderr=quiet)
        try:
            xprobe("keys", "geodrill", "x", "2", "1", "1")  # no voices, tones, chapter 1
            # A wrong answer and Enter: the row is made and the siren starts.
            return xprobe("tone", "geodrill", fifo, "256", str(per_round), "1", "Return", "x")
        finally:
            p.terminate()
            p.wait(10)

    w, wo = both(measure)
    rows.append(("key to tone, median", "ms", [statistics.median(w) / 1e3],
                 [statistics.median(wo) / 1e3]))
    rows.append((f"key to tone, worst of {len(w)}", "ms", [max(w) / 1e3], [max(wo) / 1e3]))


def headless():
    n = 10000
    script = key_script(n, work)

    def measure(record):
        extra = ["--record", record] if record else []
        out = subprocess.run(["/usr/bin/time", "-f", "%e", geo, "--headless", "--keys-file",
                              script, "--max-virtual-s", "10000000", *extra],
                             check=True, stdout=quiet, stderr=subprocess.PIPE, text=True,
                             timeout=600)
        return [n / max(float(out.stderr.split()[-1]), 0.01)]

    w, wo = both(measure)
    rows.append((f"headless, {n:,} exercises", "exercises/s", w, wo))


def memory():
    """Peak RSS of a run that reads a 58 MB record to take its session number,
    against one on a new file."""
    big = os.path.join(work, "big.csv")
    subprocess.run([geo, "--headless", "--keys-file", key_script(5000, work), "--max-virtual-s",
                    "10000000", "--record", big], check=True, stdout=quiet, stderr=quiet)
    with open(big, "rb") as f:
        head = f.readline()
        body = f.read()
    with open(big, "wb") as f:
        f.write(head)
        while f.tell() < 58e6:
            f.write(body)
    size = os.path.getsize(big) / 1e6

    def rss(record):
        out = subprocess.run(["/usr/bin/time", "-f", "%M", geo, "--headless", "--keys",
                              "x221<ans><Enter><Esc><Esc>x", "--record", record],
                             stdout=quiet, stderr=subprocess.PIPE, text=True, timeout=600)
        return float(out.stderr.split()[-1]) / 1024

    small = os.path.join(work, "small.csv")
    peaks_big, peaks_small = [], []
    for _ in range(rounds):
        if os.path.exists(small):
            os.remove(small)
        peaks_big.append(rss(big))
        peaks_small.append(rss(small))
    rows.append((f"peak memory, a run on a {size:.0f} MB record (with) and on a new file",
                 "MB", peaks_big, peaks_small))


def fmt(vals):
    if not vals:
        return "–"
    m = statistics.median(vals)
    digits = 0 if m >= 100 else 1
    if len(vals) == 1:
        return f"{m:.{digits}f}"
    return f"{m:.{digits}f} ({min(vals):.{digits}f}–{max(vals):.{digits}f})"


def main():
    load0 = os.getloadavg()[0]
    only = os.environ.get("ONLY")
    for step in (tone, headless, memory):
        if not only or step.__name__ in only.split(","):
            step()
    print(f"rounds: {rounds}; load average (1 min): {load0:.1f} at the start, "
          f"{os.getloadavg()[0]:.1f} at the end; {os.cpu_count()} cores")
    print()
    print("| figure | unit | with --record | without | ratio |")
    print("|---|---|---|---|---|")
    for name, unit, w, wo in rows:
        ratio = statistics.median(w) / statistics.median(wo) if w and wo else None
        print(f"| {name} | {unit} | {fmt(w)} | {fmt(wo)} | "
              f"{'–' if ratio is None else f'{ratio:.2f}×'} |")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
