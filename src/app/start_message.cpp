// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/start_message.h"

#include "platform/shown.h"

namespace app {

std::string start_title() {
  return "התרגול לא יכול להתחיל";
}

std::string start_message(StartProblem what, const std::string& path, int line) {
  std::string text;
  switch (what) {
    case StartProblem::Option:
      text = "התוכנית הופעלה עם אפשרות שגויה.";
      break;
    case StartProblem::Setting:
      text = line > 0 ? "בקובץ ההגדרות יש שורה שגויה:\n" + plat::shown(path) + "\nשורה " +
                            std::to_string(line)
                      : "אי אפשר לקרוא את קובץ ההגדרות:\n" + plat::shown(path);
      break;
    case StartProblem::Record:
      text = "אי אפשר לכתוב את קובץ הרישום של המורה:\n" + plat::shown(path);
      break;
    case StartProblem::File:
      text = "אחד הקבצים שהתוכנית צריכה חסר או שגוי.";
      break;
    case StartProblem::KioskRunning:
      text = "התרגול כבר פועל במצב עמדה על המסך הזה.";
      break;
  }
  return text + "\n\nנא לפנות למורה או למי שמטפל במחשבים.";
}

}  // namespace app
