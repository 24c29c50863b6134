// SPDX-License-Identifier: GPL-2.0-or-later
#include "dos/screen_words.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/chapter_table.h"
#include "app/program.h"
#include "app/score_table.h"
#include "chapters/chapters.h"
#include "dos/graph.h"
#include "dos/text.h"
#include "quiz/question.h"
#include "support/harness.h"

using testing_support::Harness;

namespace {

using Lines = std::vector<std::string>;

// Real lines of the screens, as stored, and what a reader hears of them.
TEST(ScreenWords, ALineIsReadInLogicalOrderWithItsSumsWhole) {
  struct Case {
    std::string stored, heard;
  } cases[] = {
      {"97 תרודהמ"_t, "מהדורת 97"},
      {"1 -     לוק סיטרכב העמשה"_t, "השמעה בכרטיס קול - 1"},
      {app::menu_rows()[1], "משולשים (I) <2> מעגל <9>"},
      {app::menu_rows()[6], "מעוין <7> יציאה <Esc>"},
      {" (360-44):2  :בושיחה"_t, "החישוב: (360-44):2"},
      {" (4X(19+7))X2  :בושיחה"_t, "החישוב: (4X(19+7))X2"},
      {" 12 X ( 3 X 2 X 22 : 7 )   :בושיחה"_t, "החישוב: 12 X ( 3 X 2 X 22 : 7 )"},
      {".44:ןיועמב תוידגנ תויוז םוכס"_t, "סכום זויות נגדיות במעוין:44."},
      {",תולעמ 20:תב הינשה ,תולעמ 19"_t, "19 מעלות, השניה בת:20 מעלות,"},
      {"ESC-האיציל ENTER-ךשמהל שקה     "_t, "הקש להמשך-ENTER ליציאה-ESC"},
      {" 66       3        2   ןיועמ"_t, "מעוין 2 3 66"},
      {">264"_t, "264"},                                // the answer field's prompt
      {"====  ======== ======== ============="_t, ""},  // a rule says nothing
  };
  for (const auto& c : cases) EXPECT_EQ(screen_words::read_line(c.stored), c.heard) << c.heard;
}

// The screens as the program draws them, on every display: each row once,
// top to bottom, the texts of a row together.
TEST(ScreenWords, TheScreensReadTopToBottom) {
  struct Case {
    const char* name;
    std::string keys;
    std::function<void()> run;
    Lines heard;
  } cases[] = {
      {"title",
       "x",
       TITLE_SCREEN,
       {"קלמרית", "גאומטון", "לכיתות", "ג - ה", "מהדורת 97", "לחץ על מקש כלשהו כדי להמשיך"}},
      {"sound choice", "2", SOUND_CHOICE, {"בחירת קול", "השמעה בכרטיס קול - 1", "ללא קול - 2"}},
      {"tone choice",
       "1",
       TONE_CHOICE,
       {"גאומטון", "בחירת שימוש בצליל", "השמעת צלילים - 1", "ללא השמעת צלילים - 2", "קלמרית"}},
      {"menu",
       "<Esc>",
       CHAPTER_MENU,
       {"גאומטון", "הקש את מספר הפרק להמשך", "זויות <1> טרפז <8>", "משולשים (I) <2> מעגל <9>",
        "משולשים (II) <3>", "ריבועים <4>", "מלבנים <5>", "מקבילית <6>", "מעוין <7> יציאה <Esc>",
        "קלמרית"}},
      // A wrong answer: the verdict and the right answer on one row, the
      // computation below. A digit typed and rubbed out is gone.
      {"wrong",
       "19<Backspace>2<Enter>x",
       [] {
         IZN = 7;
         QMU1();
       },
       {"חשב את זוית המעוין", "סכום זויות נגדיות במעוין:44.", "חשב את גודל הזוית הכהה.", "12",
        "טעות התשובה:158", "החישוב: (360-44):2", "הקש להמשך-ENTER ליציאה-ESC"}},
  };
  for (auto d : {graph::Display::VGA, graph::Display::EGA, graph::Display::CGA}) {
    for (const auto& c : cases) {
      Harness h(c.keys, 5, d);
      h.run(c.run);
      EXPECT_EQ(screen_words::lines(), c.heard) << c.name << " on display " << static_cast<int>(d);
    }
  }
}

TEST(ScreenWords, ARightAnswerAndTheGrades) {
  Harness h("<ans><Enter>x", 5);
  IZN = 1;
  h.run(QZ4);
  EXPECT_EQ(screen_words::lines(),
            (Lines{"חשב את הזוית החסרה", "מסביב לנקודה 4 זויות: האחת בת",
                   "19 מעלות, השניה בת:20 מעלות,", "והשלישית בת: 57 מעלות.",
                   "חשב את גודל הזוית הרביעית.", "264", "יפה", "הקש להמשך-ENTER ליציאה-ESC"}));
  const auto cleared = graph::clears();
  VZN[7][1] = 3;
  VZN[7][2] = 2;
  h.run(TZN);
  EXPECT_GT(graph::clears(), cleared);  // a new screen
  EXPECT_EQ(screen_words::lines(),
            (Lines{"תשובות סה\"כ", "פרק נכונות שאלות ציון", "זויות 1 1 100", "מעוין 2 3 66"}));
  EXPECT_EQ(screen_words::text(),
            "תשובות סה\"כ\nפרק נכונות שאלות ציון\nזויות 1 1 100\nמעוין 2 3 66");
}

}  // namespace
