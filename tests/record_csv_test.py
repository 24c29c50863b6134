#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The teacher's record (--record FILE) read back with Python's csv module and
held against the trace of the same run.

usage: record_csv_test.py PATH/TO/geodrill
"""

import csv
import datetime
import io
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile

PROGRAM = None
BOM = b"\xef\xbb\xbf"
# The layout a new file gets, and the one older files keep.
HEADER = ["תאריך ושעה", "אזור זמן", "מפגש", "תלמיד", "מחשב", "פרק", "שם הפרק", "תרגיל",
          "סוג התרגיל", "תשובה נכונה", "תשובה שהוקלדה", "תוצאה", "שניות", "נשאלו", "נכונות",
          "ציון"]
(START, ZONE, SESSION_NO, PUPIL, MACHINE, CHAPTER, NAME, EXERCISE, KIND, ANSWER, TYPED, RESULT,
 SECONDS, ASKED, RIGHT, GRADE) = range(16)
FIRST_HEADER = ["Session start", "Session", "Chapter", "Chapter name", "Exercise",
                "Correct answer", "Typed answer", "Result", "Seconds", "Asked", "Right", "Grade"]
WORDS = {True: "נכון", False: "שגוי"}
SUMMARY = "סיכום"
GRADES_TITLE = "םינויצ"  # the score table's title, visual order as the trace has it
LOCAL = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
OFFSET = re.compile(r"^[+-]\d\d:\d\d$")
ISO_LOCAL = re.compile(r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$")
NAMES = {"1": "זויות", "2": "משולשים (I)"}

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


def many(chapter, n):
    """n answers in one chapter, right and wrong in turn, then the score table."""
    answers = ("<ans><Enter>" if i % 2 == 0 else "<wrong><Enter>" for i in range(n))
    return "x22" + str(chapter) + "x".join(answers) + "<Esc><Esc>x"


def first_layout_file(path, sessions):
    """A record as the first layout wrote it, one exercise row per session."""
    with open(path, "wb") as f:
        f.write(BOM + (",".join(FIRST_HEADER) + "\r\n").encode())
        for s in sessions:
            f.write(f"2026-12-01T09:00:00+02:00,{s},1,זויות,QZ4,187,187,right,7.0,,,\r\n"
                    .encode())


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
            self.assertRegex(row[START], LOCAL)
            self.assertRegex(row[ZONE], OFFSET)
        self.assertEqual({(row[START], row[SESSION_NO], row[MACHINE]) for row in body},
                         {(body[0][START], "1", os.uname().nodename)})

        exercises = [row for row in body if row[EXERCISE] != SUMMARY]
        asked = [e for e in events if e["ev"] == "exercise"]
        verdicts = [e for e in events if e["ev"] == "verdict"]
        self.assertEqual(len(exercises), 5)
        self.assertEqual(len(asked), 5)
        for row, a, v in zip(exercises, asked, verdicts):
            self.assertEqual([row[CHAPTER], row[NAME], row[EXERCISE], row[ANSWER], row[TYPED],
                              row[RESULT]],
                             [str(a["chapter"]), NAMES[row[CHAPTER]], a["generator"],
                              str(a["ans"]), v["typed"], WORDS[v["right"]]])
            self.assertEqual(row[ASKED:], ["", "", ""])
        # Every exercise has a kind, the same for every exercise of one generator.
        kinds = {}
        for row in exercises:
            self.assertNotEqual(row[KIND], "")
            self.assertEqual(kinds.setdefault(row[EXERCISE], row[KIND]), row[KIND])
        self.assertEqual([row[RESULT] for row in exercises][:2], [WORDS[True], WORDS[False]])
        self.assertEqual(exercises[2][TYPED], "")  # Enter alone: nothing typed
        self.assertEqual([row[CHAPTER] for row in exercises], ["1", "1", "1", "1", "2"])
        # From the exercise's screen to Enter on the virtual clock: 0.2 s a key,
        # and the four seconds before the 7.
        seconds = [round((len(row[TYPED]) + 1) * 0.2 + (4.0 if i == 3 else 0), 1)
                   for i, row in enumerate(exercises)]
        self.assertEqual([float(row[SECONDS]) for row in exercises], seconds)
        self.assertEqual(exercises[3][SECONDS], "4.4")

        summary = [row for row in body if row[EXERCISE] == SUMMARY]
        self.assertEqual(body[-len(summary):], summary)  # after every exercise
        self.assertEqual([row[CHAPTER] for row in summary], ["1", "2"])
        self.assertEqual([(int(row[GRADE]), int(row[ASKED]), int(row[RIGHT])) for row in summary],
                         score_table(events))
        for row in summary:
            self.assertEqual(row[NAME], NAMES[row[CHAPTER]])
            self.assertEqual(row[KIND:ASKED], ["", "", "", "", ""])
            mine = [e for e in exercises if e[CHAPTER] == row[CHAPTER]]
            self.assertEqual(int(row[ASKED]), len(mine))
            self.assertEqual(int(row[RIGHT]), sum(e[RESULT] == WORDS[True] for e in mine))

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
        new = [row for row in rows[1:] if row[SESSION_NO] == "2"]
        self.assertEqual(len(rows), len(first.split(b"\r\n")) - 1 + len(new))
        asked = [e for e in events if e["ev"] == "exercise"]
        ans = [str(a["ans"]) for a in asked]
        took = "%.1f" % ((len(ans[0]) + 1) * 0.2)
        self.assertEqual([[row[EXERCISE]] + row[ANSWER:SECONDS + 1] for row in new],
                         [[asked[0]["generator"], ans[0], ans[0], WORDS[True], took],
                          [asked[1]["generator"], ans[1], "", "לא נענה", ""],
                          [SUMMARY, "", "", "", ""]])
        self.assertNotEqual(new[1][KIND], "")  # unanswered, it is still of its kind
        self.assertEqual(new[2][KIND], "")
        self.assertEqual(new[2][ASKED:], ["1", "1", "100"])  # the unanswered one is not counted

    def test_the_pupil_from_the_command_line(self):
        if b"--pupil" not in run(["--help"]).stdout:
            self.skipTest("this build has no --pupil")
        cases = [("דנה כהן", "דנה כהן"), ("O'Brien, Seán", "O'Brien, Seán"),
                 ('"Avi"', '"Avi"'),
                 ("=HYPERLINK(1)", "'=HYPERLINK(1)")]  # a formula stays text
        for pupil, shown in cases:
            if os.path.exists(self.csv):
                os.remove(self.csv)
            r, _ = self.session("x221<ans><Enter><Esc><Esc>x", ["--pupil", pupil])
            self.assertEqual(r.returncode, 0, r.stderr)
            _, rows = read_csv(self.csv)
            self.assertEqual({row[PUPIL] for row in rows[1:]}, {shown}, pupil)

    def test_a_run_ended_during_the_wrong_answers_voice_still_sums_its_rows(self):
        # The run ends while the voice says the answer is wrong, before the
        # drill's own tally counts it.
        r, _ = self.session("1 11<wrong><Enter>x<Esc><Esc>x",
                            ["--sound-card", "A220 I7", "--max-virtual-s", "2.25"])
        self.assertEqual(r.returncode, 4, r.stderr)
        _, rows = read_csv(self.csv)
        self.assertEqual([(row[EXERCISE] == SUMMARY, row[RESULT], row[ASKED:]) for row in rows[1:]],
                         [(False, WORDS[False], ["", "", ""]), (True, "", ["1", "0", "0"])])

    def test_a_chapter_past_the_score_tables_16_bit_counts_still_gets_its_summary(self):
        # 40,000 answers, three right to one wrong: the score table's counts
        # wrap (and it leaves the chapter out, as the drill always did); the
        # record sums its own rows.
        keys = "x221" + "x".join(["<ans><Enter>x<ans><Enter>x<ans><Enter>x<wrong><Enter>"] * 10000)
        script = os.path.join(self.dir.name, "keys")
        with open(script, "w") as f:
            f.write(keys + "<Esc><Esc>x")
        trace = os.path.join(self.dir.name, "trace.jsonl")
        r = run(["--headless", "--keys-file", script, "--record", self.csv, "--trace", trace,
                 "--max-virtual-s", "1000000"])
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(trace, encoding="utf-8") as f:
            self.assertEqual(score_table(trace_events(f.read())), [])
        _, rows = read_csv(self.csv)
        exercises = [row for row in rows[1:] if row[EXERCISE] != SUMMARY]
        self.assertEqual(len(exercises), 40000)
        self.assertEqual([row[CHAPTER:NAME] + row[ASKED:] for row in rows[1:]
                          if row[EXERCISE] == SUMMARY], [["1", "40000", "30000", "75"]])

    def test_concurrent_runs_take_distinct_sessions_and_write_whole_rows(self):
        # Eight runs on one new file at once, each in a chapter of its own.
        procs = [subprocess.Popen([PROGRAM, "--headless", "--keys", many(k, 300),
                                   "--max-virtual-s", "100000", "--record", self.csv],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                 for k in range(1, 9)]
        for p in procs:
            _, err = p.communicate(timeout=300)
            self.assertEqual(p.returncode, 0, err)
        raw, rows = read_csv(self.csv)
        self.assertTrue(raw.startswith(BOM))
        self.assertEqual(raw.count(BOM), 1)
        self.assertNotIn(b"\n", raw.replace(b"\r\n", b""))
        self.assertEqual(rows[0], HEADER)
        self.assertEqual(sum(row == HEADER for row in rows), 1)
        sessions = {}
        for row in rows[1:]:
            self.assertEqual(len(row), len(HEADER), row)
            sessions.setdefault(row[CHAPTER], set()).add(row[SESSION_NO])
        self.assertEqual(sorted(sessions), [str(k) for k in range(1, 9)])
        self.assertTrue(all(len(s) == 1 for s in sessions.values()), sessions)
        self.assertEqual(sorted(int(next(iter(s))) for s in sessions.values()), list(range(1, 9)))
        for k in range(1, 9):
            mine = [row for row in rows[1:] if row[CHAPTER] == str(k)]
            self.assertEqual(len(mine), 301)
            self.assertEqual(mine[-1][EXERCISE:], [SUMMARY, "", "", "", "", "", "300", "150",
                                                   "50"])

    def test_an_older_file_is_appended_to_in_its_own_layout(self):
        first_layout_file(self.csv, [1, 4, 2])
        with open(self.csv, "rb") as f:
            before = f.read()
        r, _ = self.session("x221<ans><Enter><Esc><Esc>x")
        self.assertEqual(r.returncode, 0, r.stderr)
        raw, rows = read_csv(self.csv)
        self.assertTrue(raw.startswith(before))
        self.assertEqual(rows[0], FIRST_HEADER)
        new = rows[4:]
        self.assertEqual([row[1:5] + row[7:] for row in new],
                         [["5", "1", "זויות", new[0][4], "right", "0.8", "", "", ""],
                          ["5", "1", "זויות", "summary", "", "", "1", "1", "100"]])
        for row in new:
            self.assertRegex(row[0], ISO_LOCAL)

    def test_a_damaged_or_blank_file_is_closed_and_appended_to(self):
        head = BOM + (",".join(HEADER) + "\r\n").encode()
        row = "2026-12-01 09:00:00,+02:00,3,דנה,lab-1,1,זויות,QZ4,,187,187,נכון,7.0,,,\r\n".encode()
        cut = "2026-12-01 09:05:00,+02:00,7,\"כהן, ד".encode()
        # (file, rows a csv reader finds before the new session, the next session)
        cases = [
            (head + row + cut, 2, "8"),            # a power cut inside a quoted field
            (head + row + b"2026-12-01,+02:00,9\r", 2, "10"),  # a bare CR at the end
            (head + row[:40], 1, "4"),             # a row cut short, no quote open
            (b"", 0, "1"),
            (b"\r\n\r\n", 0, "1"),                 # line ends alone
            (BOM + b"\r\n", 0, "1"),
        ]
        for content, kept, number in cases:
            with open(self.csv, "wb") as f:
                f.write(content)
            r, _ = self.session("x221<ans><Enter><Esc><Esc>x")
            self.assertEqual(r.returncode, 0, (content, r.stderr))
            raw, rows = read_csv(self.csv)
            blank = content.strip(b"\r\n") in (b"", BOM)
            if blank:
                self.assertTrue(raw.startswith(head), content)
            else:
                self.assertTrue(raw.startswith(content), content)  # the damaged row kept
            self.assertEqual(rows[0], HEADER)
            new = rows[1 + kept:]
            self.assertEqual([(len(r), r[SESSION_NO], r[EXERCISE] == SUMMARY) for r in new],
                             [(16, number, False), (16, number, True)], content)
            # and the file reads on: one more run
            r, _ = self.session("x221<ans><Enter><Esc><Esc>x")
            _, again = read_csv(self.csv)
            self.assertEqual(again[:len(rows)], rows)
            self.assertEqual([r[SESSION_NO] for r in again[len(rows):]], [str(int(number) + 1)] * 2)

    def test_rows_are_whole_after_a_kill_right_after_an_answer(self):
        keys = os.path.join(self.dir.name, "long.keys")
        with open(keys, "w") as f:
            f.write(many(1, 200000))
        for rows_in in (2, 50, 500):
            if os.path.exists(self.csv):
                os.remove(self.csv)
            p = subprocess.Popen([PROGRAM, "--headless", "--keys-file", keys,
                                  "--max-virtual-s", "10000000", "--record", self.csv],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            # Killed once some rows are in, while it answers thousands a second.
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and p.poll() is None:
                if os.path.exists(self.csv) and os.path.getsize(self.csv) > 400 + rows_in * 100:
                    break
                time.sleep(0.005)
            p.kill()
            p.wait()
            raw, rows = read_csv(self.csv)
            self.assertTrue(raw.endswith(b"\r\n"), raw[-80:])
            self.assertEqual(rows[0], HEADER)
            for row in rows[1:]:
                self.assertEqual(len(row), len(HEADER), row)
                self.assertIn(row[RESULT], WORDS.values())
            r, _ = self.session("x221<ans><Enter><Esc><Esc>x")
            self.assertEqual(r.returncode, 0, r.stderr)
            _, after = read_csv(self.csv)
            self.assertEqual(after[:len(rows)], rows)
            self.assertGreater(len(rows), 1)
            self.assertEqual({row[SESSION_NO] for row in after[len(rows):]}, {"2"})

    def test_a_file_that_cannot_be_written_stops_the_run_before_any_screen(self):
        shots = os.path.join(self.dir.name, "shots")
        other = os.path.join(self.dir.name, "notes.txt")
        with open(other, "w") as f:
            f.write("Monday: bring rulers\n")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for args in (["--headless", "--keys", "x", "--shots", shots],
                     []):  # the window: refused before it would find no display (exit 1)
            for bad in (os.path.join(other, "r.csv"), self.dir.name,
                        "/dev/full", other):
                r = run(args + ["--record", bad], env=env)
                self.assertEqual(r.returncode, 2, (args, bad, r.stderr))
                lines = r.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, lines)
                self.assertIn(bad, lines[0])
        self.assertFalse(os.path.exists(shots) and os.listdir(shots))
        with open(other) as f:
            self.assertEqual(f.read(), "Monday: bring rulers\n")

    def test_a_new_file_refused_for_want_of_room_is_not_left_behind(self):
        def full():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (20, 20))

        r = run(["--headless", "--keys", "x", "--record", self.csv], preexec_fn=full)
        self.assertEqual(r.returncode, 2, r.stderr)
        self.assertIn("cannot write the record file " + self.csv, r.stderr.decode())
        self.assertFalse(os.path.exists(self.csv))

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
        self.assertEqual(rows[1][RESULT], WORDS[True])

    def test_libreoffice_reads_the_start_as_a_date_and_the_hebrew_as_hebrew(self):
        soffice = shutil.which("soffice") or shutil.which("libreoffice")
        if not soffice:
            self.skipTest("soffice is not installed (scripts/setup.sh --test installs it)")
        r, _ = self.session("x221<ans><Enter><Esc><Esc>x")
        self.assertEqual(r.returncode, 0, r.stderr)
        _, rows = read_csv(self.csv)
        out = os.path.join(self.dir.name, "out")
        # As a teacher opens it: UTF-8 (76), commas (44), quotes (34), no dialog.
        conv = subprocess.run(
            [soffice, "-env:UserInstallation=file://" + os.path.join(self.dir.name, "lo"),
             "--headless", "--infilter=Text - txt - csv (StarCalc):44,34,76,1",
             "--convert-to", "xlsx", "--outdir", out, self.csv],
            capture_output=True, timeout=240)
        sheet_file = os.path.join(out, "lesson.xlsx")
        self.assertTrue(os.path.exists(sheet_file), conv.stderr)
        with zipfile.ZipFile(sheet_file) as z:
            sheet = z.read("xl/worksheets/sheet1.xml").decode()
            strings = z.read("xl/sharedStrings.xml").decode()
        # The start (A2) is a number, the days since 1899-12-30, in a date style.
        a2 = re.search(r'<c r="A2"([^>]*)><v>([^<]*)</v>', sheet)
        self.assertIsNotNone(a2, sheet[:2000])
        self.assertNotIn('t="s"', a2.group(1))
        y, mo, d, h, mi, s = map(int, re.findall(r"\d+", rows[1][START]))
        days = (datetime.datetime(y, mo, d, h, mi, s) - datetime.datetime(1899, 12, 30))
        self.assertAlmostEqual(float(a2.group(2)), days.total_seconds() / 86400, places=5)
        for word in HEADER + ["זויות", WORDS[True], SUMMARY]:
            self.assertIn(word, strings)


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
