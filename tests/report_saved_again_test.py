#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""The class report of a lab's record as teachers come to have it: saved
again by LibreOffice (its own output, in an English and a Hebrew locale,
with the import options README gives), an Excel-style copy, a US-date copy,
split in two, kept beside its copies. Each set of files must give the class
figures of the record itself, and say at the top of the report (and on
stderr) what it merged or guessed.

usage: report_saved_again_test.py PATH/TO/geodrill PATH/TO/geodrill-report
"""

import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

DRILL = REPORT = None
# Each session's day (December 2026) and time, by its number in the lab's
# file: a record of two pupils over three weeks.
DAYS = {1: 3, 2: 4, 3: 15, 4: 16, 5: 20, 6: 21}
IMPORT = "Text - txt - csv (StarCalc):44,34,76,1"


def keys(*chapters):
    out = "x22"
    for ch, answers in chapters:
        out += str(ch) + " ".join(("<ans>" if a == "r" else "<wrong>") + "<Enter>" for a in answers)
        out += "<Esc>"
    return out + "<Esc>x"


def rows_of(path):
    with open(path, "rb") as f:
        return list(csv.reader(io.StringIO(f.read().decode("utf-8-sig"), newline="")))


def write(path, rows, bom=True, end="\r\n"):
    buf = io.StringIO()
    csv.writer(buf, lineterminator=end).writerows(rows)
    with open(path, "wb") as f:
        f.write((b"\xef\xbb\xbf" if bom else b"") + buf.getvalue().encode())


def soffice(src, out_dir, lang, profile):
    """src saved again by LibreOffice in the locale lang: opened with the
    import options README gives, written back as CSV."""
    env = dict(os.environ, LANG=lang, LC_ALL=lang, HOME=profile)
    os.makedirs(out_dir, exist_ok=True)
    subprocess.run(["soffice", "--headless", "-env:UserInstallation=file://" + profile,
                    "--infilter=" + IMPORT, "--convert-to", "csv:" + IMPORT, "--outdir", out_dir,
                    src], env=env, capture_output=True, timeout=180, check=True)
    return os.path.join(out_dir, os.path.basename(src))


class SavedAgain(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        d = cls.tmp.name
        p = lambda name: os.path.join(d, name)  # noqa: E731
        lab = p("lab.csv")
        env = dict(os.environ, TZ="Asia/Jerusalem")
        for seed, pupil, script in ((1, "דנה", keys((1, "rwrr"), (4, "wr"))),
                                    (2, "יוסי", keys((1, "wwr"))),
                                    (3, "דנה", keys((1, "rrrr"), (9, "rw"))),
                                    (4, "יוסי", keys((4, "rrw"), (1, "rr"))),
                                    (5, "דנה", keys((4, "wwwr"))),
                                    (6, "יוסי", keys((1, "rrrw")))):
            r = subprocess.run([DRILL, "--headless", "--seed", str(seed), "--keys", script,
                                "--record", lab, "--pupil", pupil],
                               env=env, capture_output=True, timeout=120)
            assert r.returncode == 0, r.stderr
        # The sessions on their days: the drill writes the time of the run.
        rows = rows_of(lab)
        assert rows[0][:3] == ["תאריך ושעה", "אזור זמן", "מפגש"], rows[0]
        assert {r[1] for r in rows[1:]} == {"+02:00"}
        for r in rows[1:]:
            n = int(r[2])
            r[0] = "2026-12-%02d 09:1%d:47" % (DAYS[n], n)
        write(lab, rows)
        cls.rows = rows
        data = rows[1:]

        def copy(name, start, offset=lambda o: o, number=lambda v: v, bom=True, end="\r\n"):
            out = [rows[0]]
            for r in data:
                r = list(r)
                y, mo, dd, h, mi = map(int, re.match(r"(\d+)-(\d+)-(\d+) (\d+):(\d+)", r[0]).groups())
                r[0] = start(y, mo, dd, h, mi)
                r[1] = offset(r[1])
                r[12] = number(r[12])
                out.append(r)
            write(p(name), out, bom=bom, end=end)

        # As Excel saves it in Israel: the date day first, the seconds cut,
        # the offset taken for a time, 7.0 as 7.
        copy("excel.csv", lambda y, mo, dd, h, mi: "%02d/%02d/%d %02d:%02d" % (dd, mo, y, h, mi),
             offset=lambda o: "2:00", number=lambda v: re.sub(r"\.0$", "", v))
        # As a spreadsheet saves it in the US: month first, 12-hour clock.
        copy("us.csv", lambda y, mo, dd, h, mi: "%d/%d/%d %d:%02d AM" % (mo, dd, y, h, mi),
             offset=lambda o: "2:00:00 AM", bom=False, end="\n")
        # Its time zone past reading.
        copy("offset.csv", lambda y, mo, dd, h, mi: "%d-%02d-%02d %02d:%02d:47" % (y, mo, dd, h, mi),
             offset=lambda o: "#VALUE!")
        # A US copy of only the first week: no day over 12 to tell by.
        us = rows_of(p("us.csv"))
        write(p("us-week.csv"), [us[0]] + [r for r in us[1:] if int(r[2]) <= 2])
        # Split in the middle of session 3.
        third = [i for i, r in enumerate(data) if r[2] == "3"]
        cut = third[len(third) // 2]
        write(p("lab part 1.csv"), [rows[0]] + data[:cut])
        write(p("lab part 2.csv"), [rows[0]] + data[cut:])
        cls.lo = shutil.which("soffice") is not None
        if cls.lo:
            profile = p("lo-profile")
            for lang, name in (("en_US.UTF-8", "lo-en.csv"), ("he_IL.UTF-8", "lo-he.csv")):
                out = soffice(lab, p("lo-" + lang[:2]), lang, profile + "-" + lang[:2])
                shutil.move(out, p(name))
        cls.original = cls.report(["lab.csv"])

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    @classmethod
    def report(cls, files):
        d = cls.tmp.name
        r = subprocess.run([REPORT, "--out", "r.html", "--csv", "r.csv"] + files, cwd=d,
                           capture_output=True, timeout=60)
        assert r.returncode == 0, r.stderr
        with open(os.path.join(d, "r.html"), encoding="utf-8") as f:
            page = f.read()
        notes = page.split('<section class="notes">', 1)[1].split("</section>", 1)[0] \
            if '<section class="notes">' in page else ""
        return {"table": rows_of(os.path.join(d, "r.csv")), "notes": notes,
                "stderr": r.stderr.decode(), "page": page}

    def test_the_lab_record_itself(self):
        o = self.original
        self.assertEqual(o["notes"], "")
        self.assertIn("2 pupils, 6 sessions from 1 file", o["stderr"])
        self.assertEqual(sorted(r[0] for r in o["table"][1:]), ["דנה", "יוסי"])

    def test_each_set_of_files_gives_the_record_s_figures_and_says_what_it_did(self):
        cases = [
            # files, the note in the report (None: no note), its line on stderr
            ("LibreOffice, English", ["lo-en.csv"], None, None),
            ("LibreOffice, Hebrew", ["lo-he.csv"], None, None),
            ("Excel-style copy", ["excel.csv"], None, None),
            ("US-date copy", ["us.csv"], "התאריכים כתובים חודש לפני יום",
             "us.csv: dates are month first"),
            ("time zone past reading", ["offset.csv"], "עמודת אזור הזמן אינה קריאה",
             "offset.csv: the time zone of"),
            ("split in two", ["lab part 1.csv", "lab part 2.csv"],
             "מפגש אחד חולק בין הקבצים <bdi>lab part 1.csv</bdi> ו־<bdi>lab part 2.csv</bdi>",
             "lab part 1.csv and lab part 2.csv: 1 session split between them, joined"),
            ("the original beside its copies", ["lab.csv", "excel.csv", "us.csv"]
             + (["lo-he.csv", "lo-en.csv"] if self.lo else []),
             "6 מפגשים בקובץ <bdi>excel.csv</bdi> הם העתק של מפגשים בקובץ <bdi>lab.csv</bdi>",
             "excel.csv: 6 sessions are copies of lab.csv's, counted once"),
        ]
        for what, files, note, line in cases:
            with self.subTest(what):
                if any(f.startswith("lo-") for f in files) and not self.lo:
                    self.skipTest("LibreOffice is not installed")
                got = self.report(files)
                self.assertEqual(got["table"], self.original["table"])
                self.assertIn("2 pupils, 6 sessions from %d file" % len(files), got["stderr"])
                if note is None:
                    self.assertEqual(got["notes"], "")
                else:
                    self.assertIn(note, got["notes"])
                    self.assertIn(line, got["stderr"])

    def test_a_copy_that_cannot_tell_its_dates_says_so(self):
        got = self.report(["us-week.csv"])
        self.assertIn("2 pupils, 2 sessions", got["stderr"])
        self.assertIn("אי אפשר לדעת אם התאריכים כתובים יום לפני חודש", got["notes"])
        self.assertIn("us-week.csv: dates could be day or month first; read day first",
                      got["stderr"])

    def test_libreoffice_wrote_the_forms_the_report_reads(self):
        if not self.lo:
            self.skipTest("LibreOffice is not installed")
        # What makes these copies hard: the offset saved as a time of day.
        en, he = rows_of(os.path.join(self.tmp.name, "lo-en.csv")), \
            rows_of(os.path.join(self.tmp.name, "lo-he.csv"))
        self.assertEqual({r[1] for r in en[1:]}, {"02:00:00 AM"})
        self.assertEqual({r[1] for r in he[1:]}, {"02:00:00"})


if __name__ == "__main__":
    DRILL, REPORT = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
