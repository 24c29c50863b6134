# SPDX-License-Identifier: GPL-2.0-or-later
"""The key script the headless benchmarks run (bench/measure.py, bench/record.py)."""
import os


def key_script(n, folder):
    """A script of n exercises over the nine chapters, right and wrong answers
    in turn, no voices and no tones, written into folder; returns its path."""
    parts = ["x22"]
    for ch in range(1, 10):
        parts.append(str(ch))
        k = n // 9 + (1 if ch <= n % 9 else 0)
        for i in range(k):
            parts.append("<ans><Enter>" if i % 2 == 0 else "<wrong><Enter>")
            parts.append("<Esc>" if i == k - 1 else "x")
    parts.append("<Esc>x")
    path = os.path.join(folder, f"ex{n}.keys")
    with open(path, "w") as f:
        f.write("".join(parts))
    return path
