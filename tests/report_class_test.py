#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The class report of a small class whose record files the drill wrote in
headless runs: its numbers held against the same files counted here with
Python's csv module.

The class: dana (three sessions), yossi (his file saved again by a
spreadsheet: no byte-order mark, LF, 7.0 as 7), noa (her file and an older
copy of it), rami (his file cut in the middle of its last row), a lab file
in the second layout holding two pupils, and a letter that is no record.

usage: report_class_test.py PATH/TO/geodrill PATH/TO/geodrill-report
"""

import csv
import html
import io
import os
import re
import subprocess
import sys
import tempfile
import unittest

DRILL = REPORT = None
FIRST = ["Session start", "Session", "Chapter", "Chapter name", "Exercise",
         "Correct answer", "Typed answer", "Result", "Seconds", "Asked", "Right", "Grade"]
SECOND = ["תאריך ושעה", "אזור זמן", "מפגש", "תלמיד", "מחשב", "פרק", "שם הפרק", "תרגיל",
          "סוג התרגיל", "תשובה נכונה", "תשובה שהוקלדה", "תוצאה", "שניות", "נשאלו", "נכונות",
          "ציון"]
RESULTS = {"right": "right", "wrong": "wrong", "unanswered": "unanswered",
           "נכון": "right", "שגוי": "wrong", "לא נענה": "unanswered"}


def session(*chapters):
    """A key script: each chapter key, then its answers ('r' right, 'w' wrong)."""
    keys = "x22"
    for ch, answers in chapters:
        keys += str(ch)
        # After each verdict a key: a space for the next exercise, Esc for the menu.
        keys += " ".join(("<ans>" if a == "r" else "<wrong>") + "<Enter>" for a in answers)
        keys += "<Esc>"
    return keys + "<Esc>x"


def drill(record, seed, keys, pupil=None):
    args = [DRILL, "--headless", "--seed", str(seed), "--keys", keys, "--record", record]
    if pupil is not None:
        args += ["--pupil", pupil]
    r = subprocess.run(args, capture_output=True, timeout=120)
    assert r.returncode == 0, (args, r.stderr)


def rows_of(path):
    with open(path, "rb") as f:
        text = f.read().decode("utf-8-sig", errors="replace")
    return list(csv.reader(io.StringIO(text, newline="")))


def to_second_layout(src, dst, pupil, machine):
    """A file of the first layout written again in the second, as the drill
    writes new files: the same sessions under a pupil's name."""
    rows = rows_of(src)
    assert rows[0] == FIRST
    out = []
    for r in rows[1:]:
        start, number, ch, name, ex, right, typed, result, secs, asked, rc, grade = r
        date, offset = start[:19].replace("T", " "), start[19:]
        summary = ex == "summary"
        hebrew = {"right": "נכון", "wrong": "שגוי", "unanswered": "לא נענה", "": ""}[result]
        out.append([date, offset, number, pupil, machine, ch, name, "סיכום" if summary else ex,
                    "", right, typed, hebrew, secs, asked, rc, grade])
    mode = "ab" if os.path.exists(dst) else "wb"
    with open(dst, mode) as f:
        buf = io.StringIO()
        w = csv.writer(buf, lineterminator="\r\n")
        if mode == "wb":
            w.writerow(SECOND)
        w.writerows(out)
        f.write(("\ufeff" if mode == "wb" else "") .encode() + buf.getvalue().encode())


class Expected:
    """The class counted from the files: per pupil and chapter the grades of
    the sessions in order, per kind of exercise asked and right."""

    def __init__(self, paths):
        sessions = {}  # key -> list of (file order, display, answers, summaries)
        self.skipped = {}
        self.not_records = []
        for path in sorted(paths, key=os.path.basename):
            rows = rows_of(path)
            head = [f.strip() for f in rows[0]] if rows else []
            if head == FIRST:
                layout = 1
            elif head == SECOND:
                layout = 2
            else:
                self.not_records.append(os.path.basename(path))
                continue
            stem = os.path.basename(path)[:-4]
            per_file = {}
            for r in rows[1:]:
                if not any(f.strip() for f in r):
                    continue
                rec = self.parse(r, layout)
                if rec is None:
                    self.skipped[os.path.basename(path)] = \
                        self.skipped.get(os.path.basename(path), 0) + 1
                    continue
                key, pupil, ch, answer, summary = rec
                s = per_file.setdefault(key, {"display": pupil or stem, "answers": [],
                                              "summaries": {}, "file": per_file})
                if summary:
                    s["summaries"][ch] = summary
                else:
                    s["answers"].append(answer)
            for key, s in per_file.items():
                sessions.setdefault(key, []).append(s)
        kept = []
        self.repeated = 0
        for key, group in sessions.items():
            # The longest copy, then the one from the file with most sessions.
            group.sort(key=lambda s: (-len(s["answers"]), -len(s["file"])))
            mine = []
            for s in group:
                big = next((k for k in mine if k["answers"][:len(s["answers"])] == s["answers"]),
                           None)
                if big is None:
                    mine.append(s)
                else:
                    self.repeated += 1
                    for ch, v in s["summaries"].items():
                        big["summaries"].setdefault(ch, v)
            kept += [(key, s) for s in mine]
        kept.sort(key=lambda ks: (ks[0][0], int(ks[0][2])))
        self.grades = {}  # (pupil, chapter) -> [grade, ...] oldest first
        self.kinds = {}  # (exercise id, chapter) -> [asked, right]
        self.wrong = {}  # pupil -> {(chapter, exercise id): wrong answers}
        for key, s in kept:
            who = s["display"]
            counted = {}
            for ch, ex, right_answer, typed, result, secs in s["answers"]:
                if result == "unanswered":
                    continue
                k = self.kinds.setdefault((ex, ch), [0, 0])
                k[0] += 1
                c = counted.setdefault(ch, [0, 0])
                c[0] += 1
                if result == "right":
                    k[1] += 1
                    c[1] += 1
                else:
                    mine = self.wrong.setdefault(who, {})
                    mine[(ch, ex)] = mine.get((ch, ex), 0) + 1
            for ch in sorted(set(counted) | set(s["summaries"])):
                if ch in s["summaries"]:
                    grade = s["summaries"][ch][2]
                else:
                    grade = 100 * counted[ch][1] // counted[ch][0]
                self.grades.setdefault((who, ch), []).append(grade)

    @staticmethod
    def parse(r, layout):
        n = len(FIRST) if layout == 1 else len(SECOND)
        if len(r) != n:
            return None
        if layout == 1:
            start, number, ch, _, ex, right, typed, result, secs, asked, rc, grade = r
            offset, pupil, machine = start[19:], "", ""
            start = start[:19].replace("T", " ")
        else:
            (start, offset, number, pupil, machine, ch, _, ex, _, right, typed, result, secs,
             asked, rc, grade) = r
        if not re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d", start) or not ch.isdigit():
            return None
        key = (start, offset, str(int(float(number))), pupil, machine)
        ch = int(ch)
        if ex in ("summary", "סיכום"):
            return key, pupil, ch, None, (int(asked), int(rc), int(grade))
        if result not in RESULTS:
            return None
        answer = (ch, ex, int(right), typed, RESULTS[result], round(float(secs or -1) * 10))
        return key, pupil, ch, answer, None


def kind_names():
    """Each exercise id's kind, as the chapters' lists have it."""
    src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../src/chapters/chapters.h")
    with open(src, encoding="utf-8") as f:
        return dict(re.findall(r'X\((Q[A-Z]+\d+), "([^"]+)"\)', f.read()))


def chapter_names(files, folder):
    """Each chapter's name as the record files give it."""
    names = {}
    for name in files:
        rows = rows_of(os.path.join(folder, name))
        if not rows or rows[0] not in (FIRST, SECOND):
            continue
        ch_at, at = (2, 3) if rows[0] == FIRST else (5, 6)
        for r in rows[1:]:
            if len(r) > at and r[ch_at].isdigit():
                names.setdefault(int(r[ch_at]), r[at])
    return names


def html_rows(page, section):
    """The rows of a section's first table, each a list of its cells' text."""
    body = page.split('<section class="%s">' % section, 1)[1].split("</section>", 1)[0]
    body = body.split("<tbody>", 1)[1].split("</tbody>", 1)[0]
    rows = []
    for tr in re.findall(r"<tr>(.*?)</tr>", body):
        cells = re.findall(r"<t[dh][^>]*>(.*?)</t[dh]>", tr)
        rows.append([html.unescape(re.sub(r"<[^>]+>", " ", c)).split()
                     and " ".join(html.unescape(re.sub(r"<[^>]+>", " ", c)).split()) or ""
                     for c in cells])
    return rows


class ClassReport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        d = cls.dir.name
        p = lambda name: os.path.join(d, name)  # noqa: E731
        # These four in the first layout: a record the drill appends to in
        # the layout it has.
        for name in ("dana.csv", "yossi.csv", "noa.csv", "rami.csv"):
            with open(p(name), "wb") as f:
                f.write(b"\xef\xbb\xbf" + ",".join(FIRST).encode() + b"\r\n")
        drill(p("dana.csv"), 11, session((1, "rrwr"), (4, "rw")))
        drill(p("dana.csv"), 12, session((1, "rrrr")))
        drill(p("dana.csv"), 13, session((4, "wwr"), (9, "rr")))
        drill(p("yossi.csv"), 21, session((2, "rwrw")))
        drill(p("yossi.csv"), 22, session((2, "rrr"), (3, "wr")))
        with open(p("yossi.csv"), "rb") as f:
            sheet = f.read().decode("utf-8-sig").replace("\r\n", "\n")
        with open(p("yossi.csv"), "wb") as f:  # as a spreadsheet saves it again
            f.write(re.sub(r",(\d+)\.0,", r",\1,", sheet).encode())
        drill(p("noa.csv"), 31, session((5, "rwr")))
        with open(p("noa.csv"), "rb") as f:
            old = f.read()
        with open(p("noa-old.csv"), "wb") as f:
            f.write(old)
        drill(p("noa.csv"), 32, session((5, "rrrr"), (7, "w")))
        drill(p("rami.csv"), 41, session((8, "rwww"), (6, "rr")))
        with open(p("rami.csv"), "rb") as f:
            whole = f.read()
        last = whole.rstrip(b"\r\n").rfind(b"\r\n") + 2
        with open(p("rami.csv"), "wb") as f:  # cut inside the last row's chapter name
            f.write(whole[:last + 32])
        # The lab's file in the second layout: the drill's own if it writes
        # that layout, else the same sessions written in it here.
        for name, seed, keys in (("מיכל", 51, session((1, "wwrr"), (3, "rrw"))),
                                 ("Eli O'Brien <3>", 52, session((1, "rrrw")))):
            probe = p("probe.csv")
            named = cls.drill_has_pupil()
            drill(probe, seed, keys, pupil=name if named else None)
            rows = rows_of(probe)
            if rows[0] == SECOND:
                if not named:  # the pupil's name as the drill would write it
                    for r in rows[1:]:
                        r[3] = name
                buf = io.StringIO()
                csv.writer(buf, lineterminator="\r\n").writerows(
                    rows if not os.path.exists(p("lab.csv")) else rows[1:])
                with open(p("lab.csv"), "ab") as out:
                    out.write((b"\xef\xbb\xbf" if out.tell() == 0 else b"") +
                              buf.getvalue().encode())
            else:
                to_second_layout(probe, p("lab.csv"), name, "מעבדה-2")
            os.remove(probe)
        with open(p("letter.csv"), "w") as f:
            f.write("Dear parents,\nthe lesson is on Monday.\n")
        cls.files = sorted(os.listdir(d))
        r = subprocess.run([REPORT, "--out", "report.html", "--csv", "class.csv"] + cls.files,
                           cwd=d, capture_output=True, timeout=60)
        assert r.returncode == 0, r.stderr
        cls.stderr = r.stderr.decode()
        with open(p("report.html"), encoding="utf-8") as f:
            cls.html = f.read()
        cls.table = rows_of(p("class.csv"))
        cls.expected = Expected([p(f) for f in cls.files])

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    @staticmethod
    def drill_has_pupil():
        r = subprocess.run([DRILL, "--help"], capture_output=True, timeout=30)
        return b"--pupil" in r.stdout

    def test_class_table_is_last_best_and_sessions_of_every_pupil(self):
        e = self.expected
        header, rows = self.table[0], self.table[1:]
        pupils = sorted({who for who, _ in e.grades})
        self.assertEqual(sorted(r[0] for r in rows), pupils)
        self.assertIn("Eli O'Brien <3>", pupils)
        self.assertEqual(len(pupils), 6)  # noa's old copy is noa
        chapters = sorted({ch for _, ch in e.grades})
        self.assertEqual(len(header), 1 + 3 * len(chapters))
        for r in rows:
            for i, ch in enumerate(chapters):
                g = e.grades.get((r[0], ch))
                want = [str(g[-1]), str(max(g)), str(len(g))] if g else ["", "", ""]
                self.assertEqual(r[1 + 3 * i:4 + 3 * i], want, (r[0], ch))

    def test_kinds_missed_most_are_asked_and_right_per_kind_and_chapter(self):
        rows = html_rows(self.html, "kinds")
        got = {(r[0], r[1]): [int(r[2]), int(r[3])] for r in rows}
        names = kind_names()
        chapters = chapter_names(self.files, self.dir.name)
        # Each exercise id under its kind's name, as the program's table has
        # it; a kind asked in two chapters is counted in each.
        want = {}
        for (ex, ch), (asked, right) in self.expected.kinds.items():
            k = want.setdefault((names[ex], chapters[ch]), [0, 0])
            k[0] += asked
            k[1] += right
        self.assertEqual(got, want)
        shares = [int(r[4].rstrip("%")) for r in rows]
        self.assertEqual(shares, sorted(shares))  # the least right first

    def test_each_pupil_lists_the_latest_wrong_answers_of_each_kind(self):
        names = kind_names()
        for who, by_kind in self.expected.wrong.items():
            head = "<h2><bdi>%s</bdi></h2>" % html.escape(who).replace("&#x27;", "&#39;")
            self.assertTrue(head in self.html, head)
            part = self.html.split(head, 1)[1].split("</section>", 1)[0]
            wrong_table = part.split("התשובות השגויות", 1)[1]
            # The latest three of a kind (ids of one kind in one chapter are
            # one), the rest counted.
            per_kind = {}
            for (ch, ex), n in by_kind.items():
                per_kind[(ch, names[ex])] = per_kind.get((ch, names[ex]), 0) + n
            shown = sum(min(3, n) for n in per_kind.values())
            more = sum(n - 3 for n in per_kind.values() if n > 3)
            self.assertEqual(wrong_table.count("<tr>") - 1, shown, who)
            if more:
                self.assertIn("ועוד %d תשובות" % more if more > 1 else "ועוד תשובה", wrong_table)
            else:
                self.assertNotIn("ועוד", wrong_table)

    def test_notes_name_the_letter_the_cut_row_and_the_copy(self):
        e = self.expected
        self.assertEqual(e.not_records, ["letter.csv"])
        self.assertEqual(e.skipped, {"rami.csv": 1})
        self.assertEqual(e.repeated, 1)
        notes = self.html.split('<section class="notes">', 1)[1]
        self.assertIn("<bdi>letter.csv</bdi> אינו קובץ רישום", notes)
        self.assertIn("<bdi>rami.csv</bdi> שורה אחת לא נקראה", notes)
        self.assertIn("מפגש אחד בקובץ <bdi>noa-old.csv</bdi> הוא העתק של מפגש בקובץ "
                      "<bdi>noa.csv</bdi>", notes)
        # At the top, before the numbers.
        self.assertLess(self.html.index('<section class="notes">'),
                        self.html.index('<section class="glance">'))
        self.assertIn("letter.csv: not a record file, skipped", self.stderr)
        self.assertIn("rami.csv: 1 row does not parse, skipped", self.stderr)

    def test_report_is_self_contained(self):
        self.assertNotIn("<script", self.html)
        self.assertIsNone(re.search(r"(src|href)\s*=|url\(|@import", self.html))
        self.assertTrue(self.html.startswith('<!DOCTYPE html>\n<html lang="he" dir="rtl">'))

    def test_standard_output_and_a_failed_report_that_writes_nothing(self):
        d = self.dir.name
        records = [f for f in self.files if f != "letter.csv"]
        # "-" is the standard output, for the class table as for the report.
        r = subprocess.run([REPORT, "--out", "again.html", "--csv", "-"] + records, cwd=d,
                           capture_output=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        with open(os.path.join(d, "class.csv"), "rb") as f:
            self.assertEqual(r.stdout, f.read())
        self.assertTrue(os.path.exists(os.path.join(d, "again.html")))
        self.assertFalse(os.path.exists(os.path.join(d, "-")))
        # A reader that has gone: one line and exit 5, not a silent SIGPIPE.
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            r = subprocess.run([REPORT, "--out", "-"] + records, cwd=d, stdout=write_end,
                               stderr=subprocess.PIPE, timeout=60)
        finally:
            os.close(write_end)
        self.assertEqual(r.returncode, 5, r.stderr)
        self.assertIn(b"geodrill-report: cannot write the standard output: Broken pipe", r.stderr)
        # Nothing that reads as a record: exit 2, and no report over the old one.
        with tempfile.TemporaryDirectory() as empty:
            with open(os.path.join(empty, "report.html"), "w") as f:
                f.write("last week's\n")
            with open(os.path.join(d, "letter.csv"), "rb") as f, \
                    open(os.path.join(empty, "letter.csv"), "wb") as g:
                g.write(f.read())
            for args in (["letter.csv"], ["--out"], ["--bogus", "letter.csv"], []):
                r = subprocess.run([REPORT, "--csv", "class.csv"] + args, cwd=empty,
                                   capture_output=True, timeout=60)
                self.assertEqual(r.returncode, 2, (args, r.stderr))
                self.assertEqual(sorted(os.listdir(empty)), ["letter.csv", "report.html"], args)
                with open(os.path.join(empty, "report.html")) as f:
                    self.assertEqual(f.read(), "last week's\n")


class CommandInputsAndOutputs(unittest.TestCase):
    """What geodrill-report reads and where it writes, whatever is planted."""

    RECORD = ("\ufeff" + ",".join(FIRST) + "\r\n"
              "2026-12-20T09:37:37+02:00,1,1,זויות,QZ4,187,187,right,7.0,,,\r\n")

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.d = self.tmp.name
        with open(os.path.join(self.d, "dana.csv"), "w", encoding="utf-8", newline="") as f:
            f.write(self.RECORD)

    def tearDown(self):
        self.tmp.cleanup()

    def run_report(self, *args, timeout=30):
        return subprocess.run([REPORT, *args], cwd=self.d, capture_output=True, timeout=timeout)

    def test_a_link_planted_where_the_report_is_written_is_left_alone(self):
        victim = os.path.join(self.d, "victim")
        with open(victim, "w") as f:
            f.write("keep me")
        for name in ("out.html.part", "out.html.tmp", "class.csv.part"):
            os.symlink(victim, os.path.join(self.d, name))
        for _ in range(2):  # and again, over the report the first run wrote
            r = self.run_report("--out", "out.html", "--csv", "class.csv", "dana.csv")
            self.assertEqual(r.returncode, 0, r.stderr)
        with open(victim) as f:
            self.assertEqual(f.read(), "keep me")
        for name in ("out.html.part", "out.html.tmp", "class.csv.part"):
            self.assertEqual(os.readlink(os.path.join(self.d, name)), victim)
        # Nothing else left behind; the report made as a file of its own.
        self.assertEqual(sorted(os.listdir(self.d)),
                         sorted(["class.csv", "class.csv.part", "dana.csv", "out.html",
                                 "out.html.part", "out.html.tmp", "victim"]))
        self.assertFalse(os.path.islink(os.path.join(self.d, "out.html")))
        self.assertEqual(os.stat(os.path.join(self.d, "out.html")).st_mode & 0o777,
                         0o666 & ~self.umask())

    @staticmethod
    def umask():
        mask = os.umask(0)
        os.umask(mask)
        return mask

    def test_a_report_that_cannot_be_written_leaves_nothing(self):
        r = self.run_report("--out", "no-such-folder/out.html", "dana.csv")
        self.assertEqual(r.returncode, 5)
        self.assertEqual(sorted(os.listdir(self.d)), ["dana.csv"])

    def test_only_regular_files_are_read_and_nothing_waits(self):
        fifo = os.path.join(self.d, "pipe.csv")
        os.mkfifo(fifo)  # no writer: opening it to read would wait for one
        os.mkdir(os.path.join(self.d, "folder.csv"))
        r = self.run_report("--out", "out.html", "pipe.csv", "/dev/zero", "folder.csv", "dana.csv",
                            timeout=20)
        self.assertEqual(r.returncode, 0, r.stderr)
        err = r.stderr.decode()
        for name in ("pipe.csv", "/dev/zero", "folder.csv"):
            self.assertIn("geodrill-report: %s: not a regular file, skipped" % name, err)
        self.assertIn("1 pupil, 1 session from 4 files", err)
        with open(os.path.join(self.d, "out.html"), encoding="utf-8") as f:
            page = f.read()
        self.assertIn("<bdi>pipe.csv</bdi> אינו קובץ רגיל", page)


if __name__ == "__main__":
    DRILL, REPORT = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
