#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The teacher's record (--record FILE) read back with Python's csv module and
held against the trace of the same run.

usage: record_csv_test.py PATH/TO/geodrill
"""

import csv
import io
import json
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None
BOM = b"\xef\xbb\xbf"
HEADER = ["Session start", "Session", "Chapter", "Chapter name", "Exercise",
          "Correct answer", "Typed answer", "Result", "Seconds", "Asked", "Right", "Grade"]
GRADES_TITLE = "םינויצ"  # the score table's title, visual order as the trace has it
ISO_LOCAL = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")

# Chapter 1: right, wrong, Enter with no digit, then one answer after four
# seconds of thought; chapter 2: one right answer; the score table; a key.
SESSION = ("x22" "1" "<ans><Enter> " "<wrong><Enter> " "<Enter> " "<at 4000>7<Enter>"
           "<Esc>" "2" "<ans><Enter><Esc>" "<Esc>x")


def run(args, env=None, preexec_fn=None):
    env = dict(os.environ if env is None else env)
    return subprocess.run([PROGRAM] + args, capture_output=True, env=env,
                          preexec_fn=preexec_fn, timeout=120)


def read_csv(path):
    with open(path, "rb") as f:
        raw = f.read()
    return raw, list(csv.reader(io.StringIO(raw.decode("utf-8-sig"), newline="")))


def trace_events(text):
    return [json.loads(line) for line in text.splitlines() if line]


def score_table(events):
    """(grade, asked, right) per name drawn after the score table's title."""
    texts = [e["text"] for e in events if e["ev"] == "text"]
    rows = texts[texts.index(GRADES_TITLE) + 4:]
    table = []
    for t in rows:
        m = re.match(r"^ (\d+) +(\d+) +(\d+) +(\S+)$", t)
        if m:
            table.append(tuple(int(m.group(i)) for i in (1, 2, 3)))
    return table


class Record(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.csv = os.path.join(self.dir.name, "lesson.csv")

    def tearDown(self):
        self.dir.cleanup()

    def session(self, keys=SESSION, extra=()):
        trace = os.path.join(self.dir.name, "trace.jsonl")
        r = run(["--headless", "--keys", keys, "--record", self.csv, "--trace", trace] +
                list(extra))
        with open(trace, encoding="utf-8") as f:
            return r, trace_events(f.read())

    def test_rows_match_the_trace_and_the_score_table(self):
        r, events = self.session()
        self.assertEqual(r.returncode, 0, r.stderr)
        raw, rows = read_csv(self.csv)
        self.assertTrue(raw.startswith(BOM))
        self.assertEqual(raw.count(BOM), 1)
        self.assertNotIn(b"\n", raw.replace(b"\r\n", b""))  # CRLF only
        self.assertEqual(rows[0], HEADER)
        body = rows[1:]
        for row in body:
            self.assertEqual(len(row), len(HEADER))
            self.assertRegex(row[0], ISO_LOCAL)
        self.assertEqual({(row[0], row[1]) for row in body}, {(body[0][0], "1")})

        exercises = [row for row in body if row[4] != "summary"]
        asked = [e for e in events if e["ev"] == "exercise"]
        verdicts = [e for e in events if e["ev"] == "verdict"]
        self.assertEqual(len(exercises), 5)
        self.assertEqual(len(asked), 5)
        names = {"1": "זויות", "2": "משולשים (I)"}
        for row, a, v in zip(exercises, asked, verdicts):
            self.assertEqual(row[2:9], [str(a["chapter"]), names[row[2]], a["generator"],
                                        str(a["ans"]), v["typed"],
                                        "right" if v["right"] else "wrong", row[8]])
        results = [row[7] for row in exercises]
        self.assertEqual(results[:2], ["right", "wrong"])
        self.assertEqual(exercises[2][6], "")  # Enter alone: nothing typed
        self.assertEqual([row[2] for row in exercises], ["1", "1", "1", "1", "2"])
        # From the exercise's screen to Enter on the virtual clock: 0.2 s a key,
        # and the four seconds before the 7.
        seconds = [round((len(row[6]) + 1) * 0.2 + (4.0 if i == 3 else 0), 1)
                   for i, row in enumerate(exercises)]
        self.assertEqual([float(row[8]) for row in exercises], seconds)
        self.assertEqual(exercises[3][8], "4.4")

        summary = [row for row in body if row[4] == "summary"]
        self.assertEqual(body[-len(summary):], summary)  # after every exercise
        self.assertEqual([row[2] for row in summary], ["1", "2"])
        self.assertEqual([(int(row[11]), int(row[9]), int(row[10])) for row in summary],
                         score_table(events))
        for row in summary:
            self.assertEqual(row[3], names[row[2]])
            self.assertEqual(row[5:9], ["", "", "", ""])
            mine = [e for e in exercises if e[2] == row[2]]
            self.assertEqual(int(row[9]), len(mine))
            self.assertEqual(int(row[10]), sum(e[7] == "right" for e in mine))

    def test_a_second_run_appends_its_own_session(self):
        self.session()
        first, _ = read_csv(self.csv)
        # This run ends with the script in the middle of an answer.
        r, events = self.session("x221<ans><Enter> 12")
        self.assertEqual(r.returncode, 3)
        raw, rows = read_csv(self.csv)
        self.assertTrue(raw.startswith(first))  # nothing rewritten
        self.assertEqual(raw.count(BOM), 1)
        self.assertEqual(sum(row == HEADER for row in rows), 1)
        new = [row for row in rows[1:] if row[1] == "2"]
        self.assertEqual(len(rows), len(first.split(b"\r\n")) - 1 + len(new))
        asked = [e for e in events if e["ev"] == "exercise"]
        ans = [str(a["ans"]) for a in asked]
        took = "%.1f" % ((len(ans[0]) + 1) * 0.2)
        self.assertEqual([(row[4], row[5], row[6], row[7], row[8]) for row in new],
                         [(asked[0]["generator"], ans[0], ans[0], "right", took),
                          (asked[1]["generator"], ans[1], "", "unanswered", ""),
                          ("summary", "", "", "", "")])
        self.assertEqual(new[2][9:], ["1", "1", "100"])  # the unanswered one is not counted

    def test_a_file_that_cannot_be_written_stops_the_run_before_any_screen(self):
        shots = os.path.join(self.dir.name, "shots")
        other = os.path.join(self.dir.name, "notes.txt")
        with open(other, "w") as f:
            f.write("Monday: bring rulers\n")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for args in (["--headless", "--keys", "x", "--shots", shots],
                     []):  # the window: refused before it would find no display (exit 1)
            for bad in (os.path.join(self.dir.name, "missing", "r.csv"), self.dir.name,
                        "/dev/full", other):
                r = run(args + ["--record", bad], env=env)
                self.assertEqual(r.returncode, 2, (args, bad, r.stderr))
                lines = r.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(bad, lines[0])
        self.assertFalse(os.path.exists(shots) and os.listdir(shots))
        with open(other) as f:
            self.assertEqual(f.read(), "Monday: bring rulers\n")

    def test_a_write_that_fails_later_is_said_once_and_the_drill_goes_on(self):
        # Room for the header and one row: the second row hits the size limit.
        self.session("x221<ans><Enter><Esc><Esc>x")
        with open(self.csv, "rb") as f:
            one = f.read()
        head = one[:one.index(b"\r\n") + 2]
        first_row = one[len(head):one.index(b"\r\n", len(head)) + 2]
        os.remove(self.csv)
        limit = len(head) + len(first_row) + 10

        def limited():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        # The trace goes to a pipe, which the limit does not reach.
        r = run(["--headless", "--keys", "x221<ans><Enter> <ans><Enter> <wrong><Enter><Esc><Esc>x",
                 "--record", self.csv, "--trace", "/dev/stdout"], preexec_fn=limited)
        self.assertEqual(r.returncode, 5, r.stderr)
        lines = r.stderr.decode().splitlines()
        self.assertEqual(len(lines), 1, lines)
        self.assertIn("cannot write the record file " + self.csv, lines[0])
        events = trace_events(r.stdout.decode())
        self.assertEqual(len([e for e in events if e["ev"] == "verdict"]), 3)
        self.assertTrue(any(e.get("text") == GRADES_TITLE for e in events))
        self.assertEqual(events[-1], {"ev": "exit", "code": 5})
        raw, rows = read_csv(self.csv)
        self.assertEqual(len(raw), len(head) + len(first_row))  # whole rows only
        self.assertEqual(rows[0], HEADER)
        self.assertEqual(rows[1][7], "right")


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
