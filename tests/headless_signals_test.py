#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""SIGTERM, SIGINT and SIGHUP end a headless run as a normal end: exit 0, the
trace's last line says so, the WAV's header counts every sample written, and
the record gets its summary.

usage: headless_signals_test.py PATH/TO/geodrill
"""

import os
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = None
# Past the title, spoken feedback, tones, chapter 4, and far more answers
# than a signal lets it reach.
KEYS = "x114" + "<ans><Enter>x" * 200000


class Signals(unittest.TestCase):
    def run_until(self, sig, tmp):
        keys, trace, wav, record = (os.path.join(tmp, n)
                                    for n in ("keys", "t.jsonl", "a.wav", "r.csv"))
        with open(keys, "w") as f:
            f.write(KEYS)
        proc = subprocess.Popen(
            [PROGRAM, "--headless", "--keys-file", keys, "--trace", trace, "--audio-out", wav,
             "--record", record],
            stderr=subprocess.PIPE)
        # The WAV grows past its buffer only once the drill runs.
        deadline = time.monotonic() + 60
        while (not os.path.exists(wav) or os.path.getsize(wav) < 256 * 1024) \
                and proc.poll() is None and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertIsNone(proc.poll(), "the run ended before the signal")
        proc.send_signal(sig)
        _, err = proc.communicate(timeout=60)
        return proc.returncode, err.decode(), trace, wav, record

    def test_each_signal_ends_the_run_with_its_outputs_whole(self):
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            with self.subTest(signal=sig.name), tempfile.TemporaryDirectory() as tmp:
                code, err, trace, wav, record = self.run_until(sig, tmp)
                self.assertEqual(code, 0, err)
                with open(trace, "rb") as f:
                    lines = f.read().split(b"\n")
                self.assertEqual(lines[-1], b"")  # ends with a whole line
                self.assertEqual(lines[-2], b'{"ev":"exit","code":0}')
                with open(wav, "rb") as f:
                    head = f.read(44)
                size = os.path.getsize(wav)
                riff, data = struct.unpack("<4xI32xI", head)
                self.assertEqual(data, size - 44)
                self.assertEqual(riff, size - 8)
                with open(record, "rb") as f:
                    rows = f.read().decode("utf-8-sig").split("\r\n")
                self.assertEqual(rows[-1], "")
                # The chapter's summary row closes the session.
                self.assertRegex(rows[-2], r",4,[^,]*,(summary|סיכום),")


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()
