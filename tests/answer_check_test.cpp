// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "dos/crt.h"
#include "dos/graph.h"
#include "dos/text.h"
#include "platform/drill_events.h"
#include "quiz/answer_field.h"
#include "quiz/question.h"
#include "screen/screen.h"
#include "sound/feedback.h"
#include "support/harness.h"

using testing_support::Harness;
using testing_support::json_field;

namespace {

TEST(AnswerField, KeySequencesAndTheDigitsTheyLeave) {
  struct Case {
    const char* keys;
    const char* line1;
  } cases[] = {
      {"<Enter>", ""},
      {"007<Enter>", "007"},
      {"1234567", "1234567"},  // the seventh digit ends the entry
      {"12<Backspace>3<Enter>", "13"},
      {"12<Left>3<Enter>", "13"},
      {"<Backspace><Left>5<Enter>", "5"},
      {"1<Right>2<F1>3<Enter>", "123"},
      {"1<Esc>a-.<Tab><Space>2<Enter>", "12"},
      {"12<Backspace><Backspace><Backspace>9<Enter>", "9"},
      {"123456<Backspace>78", "1234578"},
  };
  for (const auto& c : cases) {
    Harness h(c.keys);
    XKOT();
    SetColor(12);
    EXPECT_FALSE(h.run(RDANS)) << c.keys;
    EXPECT_EQ(LINE1.view(), c.line1) << c.keys;
    EXPECT_EQ(GetColor(), 12);
  }
}

TEST(AnswerField, AnEighthDigitIsNeverRead) {
  Harness h("12345678");
  XKOT();
  ASSERT_FALSE(h.run(RDANS));
  EXPECT_EQ(LINE1.view(), "1234567");
  EXPECT_EQ(ReadKey(), '8');
}

TEST(AnswerField, GeometryAndEchoColours) {
  Harness h("12<Backspace>3<Enter>");
  XKOT();
  SetColor(3);
  ASSERT_FALSE(h.run(RDANS));
  auto t = h.texts();
  ASSERT_EQ(t.size(), 4u);
  // Prompt at 30 cells, digits from 31 cells on, bottom at 13 cells.
  EXPECT_EQ(t[0].text, ">");
  EXPECT_EQ(t[0].x, 450);
  EXPECT_EQ(t[0].y, 299);
  EXPECT_EQ(t[0].hjust, "left");
  EXPECT_EQ(t[0].color, 3);
  EXPECT_EQ(t[1].x, 465);
  EXPECT_EQ(t[1].color, 3);
  EXPECT_EQ(t[2].x, 480);
  // After a correction the echo is in colour 13, at the erased position.
  EXPECT_EQ(t[3].text, "3");
  EXPECT_EQ(t[3].x, 480);
  EXPECT_EQ(t[3].color, 13);
  // The erased cell of position 2 spans x 480..495, y 276..322; the "3"
  // drawn over it afterwards is all that shows there.
  int in_13 = 0, other = 0;
  for (int y = 276; y <= 322; ++y)
    for (int x = 480; x <= 495; ++x) {
      int c = GetPixel(x, y);
      in_13 += c == 13;
      other += c != 13 && c != 0;
    }
  EXPECT_GT(in_13, 0);
  EXPECT_EQ(other, 0);
}

// One exercise of the protocol, with the answer check at its end.
void tiny_exercise() {
  ClearDevice();
  STK = "abc";
  WKT1();
  SetColor(12);
  CHKANSN();
}

TEST(AnswerCheck, RightAnswerCountsTwiceAndShowsOnlyWellDone) {
  Harness h("42<Enter>x");
  IZN = 5;
  ANS = 42;
  STANS = "6X7";
  quiz::current_generator = "QL1";
  ASSERT_FALSE(h.run(tiny_exercise));
  EXPECT_EQ(VZN[5][1], 1);
  EXPECT_EQ(VZN[5][2], 1);
  EXPECT_EQ(CH, 'x');
  auto ex = h.events("exercise");
  ASSERT_EQ(ex.size(), 1u);
  EXPECT_EQ(json_field(ex[0], "generator"), "QL1");
  EXPECT_EQ(json_field(ex[0], "chapter"), "5");
  EXPECT_EQ(json_field(ex[0], "ans"), "42");
  EXPECT_EQ(json_field(ex[0], "stans"), "6X7");
  auto v = h.events("verdict");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(json_field(v[0], "typed"), "42");
  EXPECT_EQ(json_field(v[0], "right"), "true");
  auto t = h.texts();
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[t.size() - 2].text, std::string(28, ' ') + "הפי");
  EXPECT_EQ(t[t.size() - 2].y, 16 * 26);
  EXPECT_EQ(t[t.size() - 2].color, 10);
  EXPECT_EQ(t.back().text, "ESC-האיציל ENTER-ךשמהל שקה     ");
  EXPECT_EQ(t.back().color, 11);
  EXPECT_EQ(t.back().y, 18 * 26);
  for (const auto& x : t) EXPECT_NE(x.y, 17 * 26);
}

// The verdict's event tells the exercise it judged and the time it took,
// so that whoever listens need not pair it with the exercise's event.
TEST(AnswerCheck, TheVerdictsEventCarriesItsExerciseAndTheTimeToTheAnswer) {
  struct Heard : drill::Listener {
    std::vector<drill::AnswerJudged> judged;
    std::vector<std::string> texts;  // the views' text, kept
    void answer_judged(const drill::AnswerJudged& a) override {
      judged.push_back(a);
      texts.emplace_back(a.exercise);
      texts.emplace_back(a.typed);
    }
  } heard;
  Harness h("<at 3000>4<at 500>1<Enter>x");
  IZN = 4;
  ANS = 42;
  quiz::current_generator = "QR2";
  drill::subscribe(heard);
  ASSERT_FALSE(h.run(tiny_exercise));
  drill::unsubscribe(heard);
  ASSERT_EQ(heard.judged.size(), 1u);
  const drill::AnswerJudged& a = heard.judged[0];
  EXPECT_EQ(a.chapter, 4);
  EXPECT_EQ(a.answer, 42);
  EXPECT_FALSE(a.right);
  EXPECT_EQ(heard.texts, (std::vector<std::string>{"QR2", "41"}));
  // On the virtual clock: three seconds, then half a second, before the
  // digits, and the script's step of 0.2 s at each of the three keys.
  EXPECT_EQ(a.took_us, 4'100'000);
}

TEST(AnswerCheck, WrongAnswerShowsTheAnswerAndTheCutComputation) {
  Harness h("41<Enter><Esc>");
  IZN = 3;
  ANS = 42;
  STANS = std::string(36, '1');  // with its label the line would be 44 long
  ASSERT_FALSE(h.run(tiny_exercise));
  EXPECT_EQ(VZN[3][1], 1);
  EXPECT_EQ(VZN[3][2], 0);
  EXPECT_EQ(CH, 27);
  auto t = h.texts();
  ASSERT_GE(t.size(), 4u);
  const auto& verdict = t[t.size() - 4];
  const auto& answer = t[t.size() - 3];
  const auto& computation = t[t.size() - 2];
  EXPECT_EQ(verdict.text, std::string(30, ' ') + "תועט");
  EXPECT_EQ(verdict.color, 10);
  EXPECT_EQ(answer.text, "42:הבושתה" + std::string(24, ' '));
  EXPECT_EQ(answer.color, 12);
  EXPECT_EQ(answer.y, 16 * 26);
  EXPECT_EQ(computation.text, " " + std::string(36, '1') + ":בו");  // cut at 40
  EXPECT_EQ(computation.color, 13);
  EXPECT_EQ(computation.y, 17 * 26);
}

TEST(AnswerCheck, EdgeCases) {
  struct Case {
    const char* keys;
    std::int32_t ans;
    const char* stans;
    bool right;
    bool computation_row;
  } cases[] = {
      {"<Enter>x", 0, "5-5", true, false},       // nothing typed is 0
      {"007<Enter>x", 7, "1+6", true, false},    // leading zeros count by value
      {"5<Enter>x", -5, "0-5", false, true},     // a negative answer cannot be typed
      {"1234567x", 12345678, "1", false, true},  // nor eight digits
      {"3<Enter>x", 4, "", false, false},        // an empty computation shows no row 17
  };
  for (const auto& c : cases) {
    Harness h(c.keys);
    IZN = 1;
    ANS = c.ans;
    STANS = c.stans;
    ASSERT_FALSE(h.run(tiny_exercise)) << c.keys;
    EXPECT_EQ(VZN[1][2], c.right ? 1 : 0) << c.keys;
    bool row17 = false;
    for (const auto& t : h.texts()) row17 |= t.y == 17 * 26;
    EXPECT_EQ(row17, c.computation_row) << c.keys;
  }
}

TEST(AnswerCheck, ExtendedKeyAtThePromptContinuesAndFeedsTheNextEntry) {
  // The arrow's scan code (77, 'M') is the first key of the next entry: not a
  // digit, so it is ignored there.
  Harness h("1<Enter><Right>2<Enter>x");
  IZN = 1;
  ANS = 1;
  ASSERT_FALSE(h.run(tiny_exercise));
  EXPECT_EQ(CH, 0);
  ANS = 2;
  ASSERT_FALSE(h.run(tiny_exercise));
  EXPECT_EQ(VZN[1][1], 2);
  EXPECT_EQ(VZN[1][2], 2);
}

}  // namespace
