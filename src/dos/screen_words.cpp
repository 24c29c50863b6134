// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/screen_words.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

#include "dos/graph.h"
#include "platform/cp862.h"

namespace screen_words {

namespace {

bool is_operand(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         c == cp862::kPi || c == cp862::kSquareRoot;
}
bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// An X standing alone between numbers and brackets is a times sign.
bool is_times(std::string_view s, std::size_t i) {
  return s[i] == 'X' && (i == 0 || !is_letter(s[i - 1])) &&
         (i + 1 == s.size() || !is_letter(s[i + 1]));
}
bool is_operator(std::string_view s, std::size_t i) {
  const char c = s[i];
  return c == '+' || c == '-' || c == ':' || c == '/' || c == '*' || c == '=' || is_times(s, i);
}

// What stands beside a leader of dots: more dots, a menu key's bracket, a
// chapter's number in brackets.
bool leader_end(char c) {
  return c == '.' || c == '<' || c == '>' || c == '(' || c == ')';
}

// A sum written on the screen, "(360-44):2", is read left to right as a
// whole, as a pupil reads it: from the first operand (or an opening
// bracket before it) over operators, brackets and the spaces about them to
// the last operand (or its closing bracket), two operands at least. A
// number beside a word ("20:" after a label) or two numbers with only a
// space or a comma between them (a list) are no sum. Returns the end of
// the sum starting at `at`, or `at` when none starts there.
std::size_t sum_end(std::string_view s, std::size_t at) {
  std::size_t i = at;
  std::size_t end = at;  // after the last operand or closing bracket taken
  int operands = 0, depth = 0, depth_at_end = 0;
  bool operator_since_operand = true;  // may an operand come next?
  while (i < s.size()) {
    const char c = s[i];
    if (is_operand(c) && !is_times(s, i)) {
      if (!operator_since_operand) break;
      while (i < s.size() && ((is_operand(s[i]) && !is_times(s, i)) ||
                              (s[i] == '.' && i + 1 < s.size() && i > at && s[i - 1] >= '0' &&
                               s[i - 1] <= '9' && s[i + 1] >= '0' && s[i + 1] <= '9')))
        ++i;
      ++operands;
      operator_since_operand = false;
      end = i;
      depth_at_end = depth;
    } else if (c == '(') {
      if (!operator_since_operand) break;
      ++depth;
      ++i;
    } else if (c == ')') {
      if (depth == 0 || operator_since_operand) break;
      --depth;
      ++i;
      end = i;
      depth_at_end = depth;
    } else if (is_operator(s, i)) {
      operator_since_operand = true;
      ++i;
    } else if (c == ' ') {
      ++i;
    } else {
      break;
    }
  }
  if (operands < 2 || depth_at_end != 0) return at;
  return end;
}

// A stored line to what a reader hears, in logical order: its sums whole
// and left to right, the rest as cp862::to_logical_utf8 reads it. A leader
// of dots (the menu's) is a space, spaces run together, and a pointing sign
// that stands alone at the end (the answer field's prompt) is not read.
std::string reading(std::string_view s) {
  std::vector<std::string> pieces;  // left to right on the screen
  std::size_t plain = 0;
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t e = (is_operand(s[i]) || s[i] == '(') ? sum_end(s, i) : i;
    if (e == i) {
      ++i;
      continue;
    }
    if (i > plain) pieces.push_back(cp862::to_logical_utf8(s.substr(plain, i - plain)));
    pieces.push_back(cp862::to_utf8(s.substr(i, e - i)));
    i = plain = e;
  }
  if (plain < s.size()) pieces.push_back(cp862::to_logical_utf8(s.substr(plain)));
  std::string logical;
  for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) logical += *p;

  std::string out;
  for (std::size_t i = 0; i < logical.size(); ++i) {
    char c = logical[i];
    if (c == '.' && ((i + 1 < logical.size() && leader_end(logical[i + 1])) ||
                     (i > 0 && leader_end(logical[i - 1]))))
      c = ' ';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  if (!out.empty() && (out.back() == '<' || out.back() == '>')) {
    const auto opens = std::count(out.begin(), out.end(), '<');
    const auto closes = std::count(out.begin(), out.end(), '>');
    if (opens != closes) {
      out.pop_back();
      while (!out.empty() && out.back() == ' ') out.pop_back();
    }
  }
  // A line of signs alone (the score table's rule) says nothing.
  const bool words = std::any_of(out.begin(), out.end(), [](char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
           static_cast<unsigned char>(ch) >= 0x80;
  });
  return words ? out : std::string();
}

int middle(const graph::ShownText& t) {
  return (t.y0 + t.y1) / 2;
}

// The texts of one row, left to right, as one stored line: texts that
// touch or overlap (a digit typed beside the last) run on; a gap of half a
// character or more is one space.
std::string row_line(std::vector<const graph::ShownText*> row) {
  std::stable_sort(row.begin(), row.end(),
                   [](const auto* a, const auto* b) { return a->x0 < b->x0; });
  std::string line;
  int right = 0;
  for (const auto* t : row) {
    if (!line.empty() && t->x0 - right >= 4 * t->size) line += ' ';
    line += t->stored;
    right = std::max(right, t->x1);
  }
  return line;
}

}  // namespace

std::string read_line(std::string_view stored) {
  return reading(stored);
}

std::vector<std::string> lines() {
  std::vector<const graph::ShownText*> texts;
  for (const auto& t : graph::shown_texts()) texts.push_back(&t);
  // Top to bottom; a row is every text whose middle lies within the first
  // text's height.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const auto* a, const auto* b) { return middle(*a) < middle(*b); });
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < texts.size()) {
    const graph::ShownText& first = *texts[i];
    std::vector<const graph::ShownText*> row;
    while (i < texts.size() && middle(*texts[i]) < first.y1) row.push_back(texts[i++]);
    std::string line = reading(row_line(row));
    if (!line.empty()) out.push_back(std::move(line));
  }
  return out;
}

std::string text() {
  std::string out;
  for (const auto& l : lines()) {
    if (!out.empty()) out += '\n';
    out += l;
  }
  return out;
}

}  // namespace screen_words
