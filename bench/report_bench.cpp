// SPDX-License-Identifier: GPL-2.0-or-later
// The class report's cost: a class's record files (30 sessions a pupil,
// about 33 rows a session, half the files in each layout) reported whole,
// beside only reading the same rows with the same CSV reader; at several
// class sizes, to show the cost grows with the rows. With a folder it also
// leaves the 100 files of the largest run there, for timing the command.
//
// usage: report_bench [FOLDER]
//        report_bench --lab ROWS FILE   (one lab's file of about ROWS rows:
//                                        30 pupils, sessions of 31 rows)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "record/csv.h"
#include "report/report.h"

namespace {

// The chapter number is the row index, so row 0 stays empty: chapters are drawn as 1 to 9. Each
// used row holds exactly four ids, because the exercise is picked with next_random(4).
const char* const kIds[10][4] = {
    {},
    {"QZ1", "QZ2", "QZ4", "QZ5"},
    {"QS1", "QS3", "QS4", "QS8"},
    {"QS10", "QS12", "QS14", "QS16"},
    {"QR1", "QR4", "QR7", "QR9"},
    {"QL1", "QL2", "QL5", "QL8"},
    {"QMK1", "QMK3", "QMK6", "QMK8"},
    {"QMU1", "QMU2", "QMU5", "QMU6"},
    {"QTR1", "QTR3", "QTR4", "QTR5"},
    {"QMG1", "QMG3", "QMG4", "QMG6"},
};
// Indexed by chapter like kIds, with slot 0 unused; the two tables have to stay in step.
const char* const kNames[10] = {"",       "זויות",   "משולשים (I)", "משולשים (II)", "ריבועים",
                                "מלבנים", "מקבילית", "מעוין",       "טרפז",         "מעגל"};

// The fixed seed makes the files the same on every run. The state carries on from file to file, so
// their contents also depend on the order they are made in.
std::uint32_t g_seed = 12345;
// Gives 0 to n - 1; n must not be 0. The product wraps at 32 bits, and the shift drops the low
// bits, which repeat soonest in such a generator. From the seed 12345 the first state is
// 3554416254, shifted 13884438, so next_random(9) gives 3 and the first chapter is 4.
std::uint32_t next_random(std::uint32_t n) {
  g_seed = g_seed * 1103515245u + 12345u;
  return (g_seed >> 8) % n;
}

// One answer in chapter ch, drawn: the exercise, its right answer, whether
// it was typed right, what was typed and the seconds it took.
struct Answer {
  const char* id;
  int answer;
  bool ok;
  int typed;
  double secs;
};
Answer draw_answer(int ch) {
  Answer a{};
  a.id = kIds[ch][next_random(4)];
  a.answer = 10 + static_cast<int>(next_random(300));
  a.ok = next_random(10) < 7;
  a.typed = a.ok ? a.answer : a.answer + 1;
  a.secs = static_cast<double>(20 + next_random(400)) / 10.0;
  return a;
}

// One pupil's record: 30 sessions over a month, each two chapters of 15
// answers and their summary rows.
std::string pupil_file(int pupil, bool second) {
  std::string out = "\xEF\xBB\xBF";
  out += second ? "תאריך ושעה,אזור זמן,מפגש,תלמיד,מחשב,פרק,שם הפרק,תרגיל,סוג התרגיל,תשובה "
                  "נכונה,תשובה שהוקלדה,תוצאה,שניות,נשאלו,נכונות,ציון\r\n"
                : "Session start,Session,Chapter,Chapter name,Exercise,Correct answer,Typed "
                  "answer,Result,Seconds,Asked,Right,Grade\r\n";
  char buf[512];
  for (int s = 1; s <= 30; ++s) {
    char start[40];
    std::snprintf(start, sizeof start,
                  second ? "2026-11-%02d %02d:%02d:00" : "2026-11-%02dT%02d:%02d:00+02:00",
                  1 + s % 28, 8 + s % 6, pupil % 60);
    const std::string session = std::to_string(s);
    for (int k = 0; k < 2; ++k) {
      const int ch = 1 + static_cast<int>(next_random(9));
      int right = 0;
      for (int q = 0; q < 15; ++q) {
        const Answer a = draw_answer(ch);
        right += a.ok ? 1 : 0;
        if (second)
          std::snprintf(buf, sizeof buf,
                        "%s,+02:00,%s,תלמיד %d,מעבדה,%d,%s,%s,,%d,%d,%s,%.1f,,,\r\n", start,
                        session.c_str(), pupil, ch, kNames[ch], a.id, a.answer, a.typed,
                        a.ok ? "נכון" : "שגוי", a.secs);
        else
          std::snprintf(buf, sizeof buf, "%s,%s,%d,%s,%s,%d,%d,%s,%.1f,,,\r\n", start,
                        session.c_str(), ch, kNames[ch], a.id, a.answer, a.typed,
                        a.ok ? "right" : "wrong", a.secs);
        out += buf;
      }
      if (second)
        std::snprintf(buf, sizeof buf, "%s,+02:00,%s,תלמיד %d,מעבדה,%d,%s,סיכום,,,,,,15,%d,%d\r\n",
                      start, session.c_str(), pupil, ch, kNames[ch], right, 100 * right / 15);
      else
        std::snprintf(buf, sizeof buf, "%s,%s,%d,%s,summary,,,,,15,%d,%d\r\n", start,
                      session.c_str(), ch, kNames[ch], right, 100 * right / 15);
      out += buf;
    }
  }
  return out;
}

// Keeps the fastest round, since other work on the machine can only add time. f has to do its
// whole job again each round.
template <typename F>
double best_ms(int rounds, F&& f) {
  double best = 1e18;
  for (int r = 0; r < rounds; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  return best;
}

}  // namespace

// One file of a lab that 30 pupils shared, in the second layout, session
// after session until it holds `rows` rows.
int write_lab(long rows, const char* path) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) {
    std::perror(path);
    return 1;
  }
  std::string out = pupil_file(0, true);
  out.resize(out.find("\r\n") + 2);  // the header
  long written = 0;
  char start[40];
  char buf[512];
  for (long session = 1; written < rows; ++session) {
    const int pupil = static_cast<int>(session % 30);
    const long day = session / 30;
    std::snprintf(start, sizeof start, "%04ld-%02ld-%02ld %02d:%02d:%02d", 2000 + day / 336,
                  1 + day / 28 % 12, 1 + day % 28, 8 + pupil / 6, pupil % 6 * 10,
                  static_cast<int>(session % 60));
    for (int k = 0; k < 2; ++k) {
      const int ch = 1 + static_cast<int>(next_random(9));
      int right = 0;
      for (int q = 0; q < 15; ++q) {
        const Answer a = draw_answer(ch);
        right += a.ok ? 1 : 0;
        std::snprintf(buf, sizeof buf,
                      "%s,+02:00,%ld,תלמיד %d,מעבדה,%d,%s,%s,,%d,%d,%s,%.1f,,,\r\n", start, session,
                      pupil, ch, kNames[ch], a.id, a.answer, a.typed, a.ok ? "נכון" : "שגוי",
                      a.secs);
        out += buf;
      }
      std::snprintf(buf, sizeof buf, "%s,+02:00,%ld,תלמיד %d,מעבדה,%d,%s,סיכום,,,,,,15,%d,%d\r\n",
                    start, session, pupil, ch, kNames[ch], right, 100 * right / 15);
      out += buf;
      written += 16;
    }
    if (out.size() > (std::size_t{1} << 20)) {
      std::fwrite(out.data(), 1, out.size(), f);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), f);
  return std::fclose(f) == 0 ? 0 : 1;
}

// Each class size is timed in every round, the sizes in turn (each round
// starting at another), so that the machine's load at one moment weighs on
// all sizes alike: timed one size after another, each in a few
// milliseconds of its own, a busy stretch of the shared machine lands on
// one size only and the figures no longer grow with the rows read. The
// best of the rounds is printed.
int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--lab") return write_lab(std::atol(argv[2]), argv[3]);
  constexpr int kRounds = 9;
  const int sizes[] = {25, 50, 100, 200};
  std::vector<std::vector<report::RecordFile>> classes;
  std::vector<report::RecordFile> files;
  for (int n : sizes) {
    while (static_cast<int>(files.size()) < n) {
      const int p = static_cast<int>(files.size()) + 1;
      files.push_back({"pupil-" + std::to_string(p) + ".csv", pupil_file(p, p % 2 == 0)});
    }
    classes.push_back(files);
  }
  std::vector<long> rows(std::size(sizes), 0);
  std::vector<double> read(std::size(sizes), 1e18), made(std::size(sizes), 1e18);
  for (int r = 0; r < kRounds; ++r) {
    for (std::size_t k = 0; k < std::size(sizes); ++k) {
      const std::size_t i = (k + static_cast<std::size_t>(r)) % std::size(sizes);
      const auto& c = classes[i];
      read[i] = std::min(read[i], best_ms(1, [&] {
                           rows[i] = 0;
                           std::vector<std::string> fields;
                           for (const auto& f : c) {
                             record::CsvReader reader(record::over(f.text));
                             while (reader.next_row(fields)) ++rows[i];
                           }
                         }));
      int pupils = 0;
      made[i] = std::min(made[i], best_ms(1, [&] { pupils = report::make_report(c).pupils; }));
      if (pupils != sizes[i]) {
        std::fprintf(stderr, "report_bench: %d pupils in the report of %d files\n", pupils,
                     sizes[i]);
        return 1;
      }
    }
  }
  std::printf("%8s %9s %12s %12s %12s %13s\n", "files", "rows", "read ms", "report ms",
              "report/read", "report ns/row");
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    std::printf("%8d %9ld %12.1f %12.1f %12.1f %13.0f\n", sizes[i], rows[i], read[i], made[i],
                made[i] / read[i], made[i] * 1e6 / static_cast<double>(rows[i]));
  }
  if (argc > 1) {
    for (const auto& f : classes[2]) {  // the 100 files, for timing the command
      std::ofstream out(std::string(argv[1]) + "/" + f.name, std::ios::binary);
      out << f.text;
    }
  }
  return 0;
}
