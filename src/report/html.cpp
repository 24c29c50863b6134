// SPDX-License-Identifier: GPL-2.0-or-later
#include "report/html.h"

#include <cstdio>
#include <map>

#include "platform/utf8.h"
#include "record/csv.h"

namespace report {

namespace {

// What a pupil's sheet shows of a long record: the grades of the latest
// sessions in a chapter's chart, the time on task of the latest days.
constexpr std::size_t kChartSessions = 30;
constexpr std::size_t kDaysShown = 14;

constexpr std::string_view kStyle = R"(
*{box-sizing:border-box}
body{font-family:"DejaVu Sans","Noto Sans Hebrew",Arial,sans-serif;font-size:11pt;color:#111;
margin:1.5em auto;max-width:60em;padding:0 1em;line-height:1.35}
h1{font-size:1.6em;margin:0 0 .2em}
h2{font-size:1.25em;margin:1.4em 0 .5em;border-bottom:2px solid #444;padding-bottom:.1em}
h3{font-size:1.05em;margin:1em 0 .4em}
p.lead{margin:.2em 0 1em;color:#333}
table{border-collapse:collapse;width:100%;margin:.3em 0 1em;page-break-inside:auto}
tr{break-inside:avoid}
th,td{border:1px solid #777;padding:.25em .4em;text-align:right;vertical-align:top}
thead th{background:#e4e4e4}
td.n,th.n{text-align:center;white-space:nowrap}
.wide{overflow-x:auto;max-width:100%;margin:.3em 0 1em}
.wide>table{margin:0}
table.help ul{margin:0;padding:0 1.1em 0 0}
table.help li{margin:.1em 0}
table.help li span{display:inline-block;min-width:3em;text-align:center;padding:0 .2em}
table.help small,td small{color:#333}
p.more{margin:.2em 0 1em;color:#333}
p.days span.n{white-space:nowrap}
table.glance th.n{white-space:normal;font-size:.9em}
table.glance td.cell{text-align:center;padding:.2em .25em}
.cell b{font-size:1.15em}
.cell small{display:block;font-size:.78em;color:#333;white-space:nowrap}
.good{background:#e6f4e2}
.mid{background:#f7d774}
.weak{background:#e8908a;border:2px solid #111}
.none{background:#fff;color:#777}
.legend span{display:inline-block;padding:.1em .6em;margin-left:.6em;border:1px solid #777}
.legend .weak{border:2px solid #111}
.bar{display:block;height:100%;background:#555}
.barbox{display:inline-block;width:6em;height:.7em;border:1px solid #555;margin-right:.4em;
vertical-align:middle}
.charts{display:flex;flex-wrap:wrap;gap:.6em 1em;margin:.4em 0 1em}
figure{margin:0;flex:0 0 auto}
figcaption{font-size:.85em}
svg{display:block}
.unseen{position:absolute;width:1px;height:1px;margin:-1px;padding:0;border:0;overflow:hidden;
clip:rect(0 0 0 0);white-space:nowrap}
section.pupil{margin-top:2em}
.notes li{margin:.2em 0}
@page{size:A4;margin:14mm 12mm}
@media print{
body{margin:0;max-width:none;padding:0;font-size:9.5pt}
*{-webkit-print-color-adjust:exact;print-color-adjust:exact}
section.pupil{break-before:page;margin-top:0}
section.kinds{break-before:page}
.wide{overflow:visible}
h2{break-after:avoid}
thead{display:table-header-group}
figure svg{width:200px;height:65px}
}
)";

// Appends each part in turn, with no string in between.
template <typename... Parts>
void put(std::string& out, const Parts&... parts) {
  (out += ... += parts);
}

// Text from outside inside an element of its own direction.
std::string bdi(std::string_view s) {
  return "<bdi>" + html_text(s) + "</bdi>";
}

// "2026-12-20 09:37:37" as 20/12/2026.
std::string date_of(const std::string& start) {
  if (start.size() < 10) return start;
  return start.substr(8, 2) + "/" + start.substr(5, 2) + "/" + start.substr(0, 4);
}

std::string date_time_of(const std::string& start) {
  if (start.size() < 16) return date_of(start);
  return date_of(start) + " " + start.substr(11, 5);
}

const char* band(int grade) {
  if (grade < 0) return "none";
  if (grade >= 85) return "good";
  if (grade >= 60) return "mid";
  return "weak";
}

std::string seconds_text(std::int64_t tenths_sum, std::int64_t n) {
  if (n == 0) return "—";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f",
                static_cast<double>(tenths_sum) / 10.0 / static_cast<double>(n));
  return buf;
}

std::string percent(std::int64_t part, std::int64_t whole) {
  if (whole == 0) return "—";
  return std::to_string((100 * part + whole / 2) / whole);
}

// What a chart shows, in words, for a screen reader: each session's grade,
// oldest first.
std::string chart_words(const std::vector<GradePoint>& grades) {
  std::string words = grades.size() == 1 ? "הציון במפגש " : "הציונים במפגשים, מהראשון לאחרון: ";
  for (std::size_t i = 0; i < grades.size(); ++i) {
    if (i > 0) words += ", ";
    words += std::to_string(grades[i].grade) + " ב־" + date_of(grades[i].start);
  }
  return words;
}

// One chapter's grades over the sessions: a line from the oldest session
// (left) to the latest, the grade axis from 0 to 100.
void chart(std::string& out, const ChapterLine& line) {
  constexpr int kW = 240, kH = 78, kLeft = 26, kRight = 232, kTop = 8, kBottom = 62;
  // The latest sessions only: a point apart, and the page stays small.
  const std::size_t skip = line.grades.size() - std::min(line.grades.size(), kChartSessions);
  const std::vector<GradePoint> grades(line.grades.begin() + static_cast<std::ptrdiff_t>(skip),
                                       line.grades.end());
  const std::size_t n = grades.size();
  auto x = [&](std::size_t i) {
    return n == 1 ? (kLeft + kRight) / 2 : kLeft + static_cast<int>((kRight - kLeft) * i / (n - 1));
  };
  auto y = [&](int g) { return kBottom - (kBottom - kTop) * g / 100; };
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(kW) +
         "\" height=\"" + std::to_string(kH) + "\" viewBox=\"0 0 " + std::to_string(kW) + " " +
         std::to_string(kH) + "\" role=\"img\" direction=\"ltr\" aria-label=\"" +
         chart_words(grades) + "\">";
  for (int g : {0, 50, 100}) {
    const std::string yy = std::to_string(y(g));
    put(out, "<line x1=\"", std::to_string(kLeft), "\" x2=\"", std::to_string(kRight), "\" y1=\"",
        yy, "\" y2=\"", yy, "\" stroke=\"#bbb\" stroke-width=\"1\"",
        g == 50 ? " stroke-dasharray=\"3 3\"" : "", "/>");
    out += "<text x=\"" + std::to_string(kLeft - 4) + "\" y=\"" + std::to_string(y(g) + 4) +
           "\" font-size=\"10\" text-anchor=\"end\" fill=\"#333\">" + std::to_string(g) + "</text>";
  }
  if (n > 1) {
    out += "<polyline fill=\"none\" stroke=\"#111\" stroke-width=\"2\" points=\"";
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) out += ' ';
      out += std::to_string(x(i)) + "," + std::to_string(y(grades[i].grade));
    }
    out += "\"/>";
  }
  for (std::size_t i = 0; i < n; ++i)
    out += "<circle cx=\"" + std::to_string(x(i)) + "\" cy=\"" +
           std::to_string(y(grades[i].grade)) + "\" r=\"3\" fill=\"#111\"/>";
  out += "<text x=\"" + std::to_string(kLeft) + "\" y=\"" + std::to_string(kH - 3) +
         "\" font-size=\"10\" fill=\"#333\">" + date_of(grades.front().start) + "</text>";
  if (n > 1)
    out += "<text x=\"" + std::to_string(kRight) + "\" y=\"" + std::to_string(kH - 3) +
           "\" font-size=\"10\" text-anchor=\"end\" fill=\"#333\">" + date_of(grades.back().start) +
           "</text>";
  out += "</svg>";
}

// A note in Hebrew; name() sets a file's name apart, text() makes text safe.
template <typename Name, typename Text>
std::string note_hebrew(const Note& n, const Name& name, const Text& text) {
  const std::string f = name(n.file), o = name(n.other);
  const std::string count = std::to_string(n.count);
  switch (n.what) {
    case Note::What::Unreadable:
      return "הקובץ " + f + " לא נקרא ודולג.";
    case Note::What::NotRegular:
      return f + " אינו קובץ רגיל (אלא צינור, התקן או תיקייה), ולא נקרא.";
    case Note::What::Empty:
      return "הקובץ " + f + " ריק, ודולג.";
    case Note::What::NotRecord:
      return "הקובץ " + f + " אינו קובץ רישום של התרגול, ודולג.";
    case Note::What::Rows: {
      static const std::map<std::string, std::string> kWhy = {
          {"fields past the last column", "שורה קטועה או עם שדות מעבר לעמודה האחרונה"},
          {"start", "מועד תחילת המפגש אינו תאריך"},
          {"session number", "מספר המפגש אינו מספר"},
          {"chapter", "מספר הפרק אינו בין 1 ל־9"},
          {"exercise", "שם התרגיל חסר"},
          {"summary", "מספרי שורת הסיכום אינם תקינים"},
          {"result", "התוצאה אינה נכון, שגוי או לא נענה"},
          {"answer", "התשובה אינה מספר"},
          {"seconds", "השניות אינן מספר"}};
      const auto why = kWhy.find(n.detail);
      std::string t = "בקובץ " + f + " " +
                      (n.count == 1 ? std::string("שורה אחת לא נקראה ודולגה")
                                    : count + " שורות לא נקראו ודולגו");
      if (n.line > 0 && why != kWhy.end())
        t += " (" + std::string(n.count == 1 ? "" : "הראשונה ") + "בשורה " +
             std::to_string(n.line) + ": " + why->second + ")";
      return t + ".";
    }
    case Note::What::Offset:
      return "בקובץ " + f + " עמודת אזור הזמן אינה קריאה ב־" + count +
             (n.count == 1 ? " שורה" : " שורות") +
             " (גיליון אלקטרוני שמר אותה כשעה); המפגשים נקראו בלעדיה.";
    case Note::What::MonthFirst:
      return "בקובץ " + f + " התאריכים כתובים חודש לפני יום (כמו בארצות הברית), ונקראו כך.";
    case Note::What::DayFirstGuess:
      return "בקובץ " + f +
             " אי אפשר לדעת אם התאריכים כתובים יום לפני חודש או חודש לפני יום; הם נקראו "
             "יום לפני חודש. בדקו את התאריכים של הקובץ הזה.";
    case Note::What::MixedDates:
      return "בקובץ " + f + " " + count + (n.count == 1 ? " שורה כתובה" : " שורות כתובות") +
             " בסדר תאריך אחר משאר הקובץ, ודולגו.";
    case Note::What::Copies:
      return (n.count == 1 ? std::string("מפגש אחד בקובץ ") + f + " הוא העתק של מפגש"
                           : count + " מפגשים בקובץ " + f + " הם העתק של מפגשים") +
             " בקובץ " + o + (n.count == 1 ? ", ונספר פעם אחת." : ", ונספרו פעם אחת.");
    case Note::What::Joined:
      return (n.count == 1 ? std::string("מפגש אחד חולק") : count + " מפגשים חולקו") +
             " בין הקבצים " + f + " ו־" + o + (n.count == 1 ? ", וחובר." : ", וחוברו.");
    case Note::What::Overlap:
      return "במפגשים שחוברו מ־" + f + " ומ־" + o + " " +
             (n.count == 1 ? std::string("שורה אחת מופיעה") : count + " שורות מופיעות") +
             " בשני החלקים, ונספרו פעמיים.";
    case Note::What::RowLimit:
      return "הקריאה נעצרה אחרי " + count + " שורות, הגבול של הדוח: " + f +
             " והקבצים שאחריו לא נקראו במלואם.";
    case Note::What::SessionLimit:
      return "בקובץ " + f + " " + count + " שורות של מפגשים מעבר ל־" + std::to_string(n.line) +
             " מפגשים, הגבול של הדוח, לא נקראו.";
  }
  return text(n.file);
}

std::string answers_text(std::int64_t n) {
  return n == 1 ? std::string("תשובה אחת") : std::to_string(n) + " תשובות";
}

const char* trend_text(Trend t) {
  switch (t) {
    case Trend::Rising:
      return "↑ עולה";
    case Trend::Falling:
      return "↓ יורד";
    case Trend::Steady:
      return "→ יציב";
    case Trend::Unknown:
      break;
  }
  return "";
}

std::string minutes_text(std::int64_t tenths) {
  const std::int64_t minutes = (tenths + 300) / 600;
  if (minutes == 0 && tenths > 0) return "פחות מדקה";
  return minutes == 1 ? std::string("דקה") : std::to_string(minutes) + " דקות";
}

void help(std::string& out, const ClassSummary& c) {
  out += "<section class=\"help\"><h2>מי זקוק לעזרה</h2>";
  out += "<p class=\"lead\">תלמידים שנכונותם בפרק (בתשובות האחרונות, עד " +
         std::to_string(kRecentAnswers) + ") או בסוג תרגיל נמוכה מ־" + std::to_string(kWeak) +
         "%, החלשים תחילה. פרק או סוג נשקלים רק אם יש בהם " + std::to_string(kMinAnswers) +
         " תשובות לפחות; סוג שנשאל בשני פרקים נספר בכל אחד מהם.</p>";
  if (c.help.empty()) {
    out += "<p>אין תלמיד שנכונותו בפרק או בסוג תרגיל נמוכה מ־" + std::to_string(kWeak) + "% על " +
           std::to_string(kMinAnswers) + " תשובות לפחות.</p>";
  } else {
    out +=
        "<div class=\"wide\"><table class=\"help\"><caption class=\"unseen\">התלמידים "
        "הזקוקים לעזרה, החלשים תחילה</caption><thead><tr><th scope=\"col\">תלמיד</th>"
        "<th scope=\"col\">הפרקים החלשים</th><th scope=\"col\">סוגי התרגילים החלשים</th>"
        "</tr></thead><tbody>";
    for (const HelpLine& h : c.help) {
      const Pupil& p = c.pupils[h.pupil];
      out += "<tr><th scope=\"row\">" + bdi(p.name) + "</th><td><ul>";
      for (const Weak& w : h.chapters) {
        put(out, "<li><span class=\"", band(w.share), "\">", std::to_string(w.share), "%</span> ",
            html_text(chapter_name(c, w.chapter)), " <small>(", answers_text(w.answers),
            ")</small>");
        if (w.trend != Trend::Unknown) put(out, " <small>", trend_text(w.trend), "</small>");
        out += "</li>";
      }
      out += "</ul></td><td><ul>";
      for (const Weak& w : h.kinds)
        put(out, "<li><span class=\"", band(w.share), "\">", std::to_string(w.share), "%</span> ",
            bdi(c.kind_names[static_cast<std::size_t>(w.kind)]), " <small>(",
            html_text(chapter_name(c, w.chapter)), ", ", answers_text(w.answers), ")</small></li>");
      out += "</ul></td></tr>";
    }
    out += "</tbody></table></div>";
  }
  if (!c.too_few.empty()) {
    out += "<p>עדיין מעט מדי תשובות לשפוט (פחות מ־" + std::to_string(kMinAnswers) + " בכל פרק): ";
    for (std::size_t i = 0; i < c.too_few.size(); ++i) {
      if (i > 0) out += ", ";
      out += bdi(c.pupils[c.too_few[i]].name);
    }
    out += ".</p>";
  }
  out += "</section>";
}

void glance(std::string& out, const ClassSummary& c) {
  out += "<section class=\"glance\"><h2>הכיתה במבט אחד</h2>";
  out +=
      "<p class=\"legend\">בכל משבצת: הציון האחרון, ומתחתיו הציון המיטבי, מספר המפגשים "
      "בפרק ומספר התשובות בו. "
      "<span class=\"good\">85 ומעלה</span><span class=\"mid\">60 עד 84</span>"
      "<span class=\"weak\">מתחת ל־60</span></p>";
  out +=
      "<div class=\"wide\"><table class=\"glance\"><caption class=\"unseen\">הציון האחרון של "
      "כל תלמיד בכל פרק</caption><thead><tr><th scope=\"col\">תלמיד</th>";
  for (int ch : c.chapters)
    out += "<th class=\"n\" scope=\"col\">" + html_text(chapter_name(c, ch)) + "</th>";
  out += "</tr></thead><tbody>";
  for (const Pupil& p : c.pupils) {
    out += "<tr><th scope=\"row\">" + bdi(p.name) + "</th>";
    for (int ch : c.chapters) {
      const ChapterLine& line = p.chapters[ch];
      if (!line.played()) {
        out += "<td class=\"cell none\">—</td>";
        continue;
      }
      put(out, "<td class=\"cell ", band(line.last), "\"><b>", std::to_string(line.last),
          "</b><small>מיטבי ", std::to_string(line.best), "</small><small>",
          std::to_string(line.grades.size()), line.grades.size() == 1 ? " מפגש" : " מפגשים",
          "</small><small>", answers_text(line.tally.answered), "</small></td>");
    }
    out += "</tr>";
  }
  out += "</tbody></table></div></section>";
}

void kinds(std::string& out, const ClassSummary& c) {
  out += "<section class=\"kinds\"><h2>סוגי התרגילים שהכיתה מחמיצה</h2>";
  out +=
      "<div class=\"wide\"><table><caption class=\"unseen\">סוגי התרגילים שהכיתה מחמיצה</caption>"
      "<thead><tr><th scope=\"col\">סוג התרגיל</th><th scope=\"col\">פרק</th>"
      "<th class=\"n\" scope=\"col\">נשאלו</th><th class=\"n\" scope=\"col\">נכונות</th>"
      "<th class=\"n\" scope=\"col\">אחוז הנכונות</th>"
      "<th class=\"n\" scope=\"col\">תלמידים שטעו</th></tr></thead><tbody>";
  for (const KindLine& k : c.kinds) {
    const std::string pc = percent(k.right, k.asked);
    put(out, "<tr><td>", bdi(c.kind_names[static_cast<std::size_t>(k.kind)]), "</td><td>",
        html_text(chapter_name(c, k.chapter)), "</td><td class=\"n\">", std::to_string(k.asked),
        "</td><td class=\"n\">", std::to_string(k.right), "</td><td class=\"n\">", pc,
        "%<span class=\"barbox\"><span class=\"bar\" style=\"width:", pc,
        "%\"></span></span></td><td class=\"n\">", std::to_string(k.pupils_missed), "</td></tr>");
  }
  out += "</tbody></table></div></section>";
}

void pupil(std::string& out, const ClassSummary& c, const Pupil& p) {
  out += "<section class=\"pupil\"><h2>" + bdi(p.name) + "</h2>";
  out += "<p class=\"lead\">" + std::to_string(p.sessions) +
         (p.sessions == 1 ? " מפגש" : " מפגשים") + ", " + date_of(p.first);
  if (date_of(p.last) != date_of(p.first)) out += " עד " + date_of(p.last);
  out += "</p>";
  out += "<div class=\"wide\"><table><caption class=\"unseen\">הציונים של " + bdi(p.name) +
         " בכל פרק</caption><thead><tr><th scope=\"col\">פרק</th>"
         "<th class=\"n\" scope=\"col\">מפגשים</th><th class=\"n\" scope=\"col\">ציון אחרון</th>"
         "<th class=\"n\" scope=\"col\">ציון מיטבי</th><th class=\"n\" scope=\"col\">תשובות</th>"
         "<th class=\"n\" scope=\"col\">נכונות</th><th class=\"n\" scope=\"col\">מגמה</th>"
         "<th class=\"n\" scope=\"col\">שניות לתשובה (ממוצע)</th></tr></thead><tbody>";
  for (int ch : c.chapters) {
    const ChapterLine& line = p.chapters[ch];
    if (!line.played()) continue;
    put(out, "<tr><td>", html_text(chapter_name(c, ch)), "</td><td class=\"n\">",
        std::to_string(line.grades.size()), "</td><td class=\"n ", band(line.last), "\">",
        std::to_string(line.last), " <small>(", answers_text(line.grades.back().answers),
        ")</small></td><td class=\"n\">", std::to_string(line.best), "</td><td class=\"n\">",
        std::to_string(line.tally.answered), "</td><td class=\"n\">",
        std::to_string(line.tally.right), "</td><td class=\"n\">",
        line.trend == Trend::Unknown ? "—" : trend_text(line.trend), "</td><td class=\"n\">",
        seconds_text(line.tally.tenths, line.tally.timed), "</td></tr>");
  }
  out += "</tbody></table></div>";
  out += "<h3>הציון בכל פרק לאורך המפגשים</h3><div class=\"charts\">";
  for (int ch : c.chapters) {
    const ChapterLine& line = p.chapters[ch];
    if (!line.played()) continue;
    out += "<figure><figcaption>" + html_text(chapter_name(c, ch));
    if (line.grades.size() > kChartSessions)
      out += " (" + std::to_string(kChartSessions) + " המפגשים האחרונים)";
    out += "</figcaption>";
    chart(out, line);
    out += "</figure>";
  }
  out += "</div>";
  // Time on task: the seconds of the answers, each day; the latest days.
  out += "<p class=\"days\"><b>זמן התרגול</b> (בתשובות, לפי יום): ";
  const std::size_t earlier = p.days.size() - std::min(p.days.size(), kDaysShown);
  if (earlier > 0) {
    std::int64_t tenths = 0;
    for (std::size_t i = 0; i < earlier; ++i) tenths += p.days[i].tenths;
    put(out, "עד ", date_of(p.days[earlier - 1].date), " ", minutes_text(tenths), " ב־",
        std::to_string(earlier), earlier == 1 ? " יום" : " ימים");
  }
  for (std::size_t i = earlier; i < p.days.size(); ++i) {
    const Day& d = p.days[i];
    put(out, i > 0 ? "; " : "", "<span class=\"n\">", date_of(d.date), "</span> ",
        minutes_text(d.tenths), d.sessions == 1 ? " (מפגש אחד)" : "",
        d.sessions > 1 ? " (" + std::to_string(d.sessions) + " מפגשים)" : "");
  }
  out += ".</p>";
  out += "<h3>התשובות השגויות האחרונות</h3>";
  std::int64_t more = 0;
  bool any = false;
  for (const PupilKind& k : p.kinds) {
    more += k.wrong_more;
    any = any || !k.wrong.empty();
  }
  if (!any) {
    out += "<p>אין תשובות שגויות.</p>";
  } else {
    out += "<p class=\"lead\">עד " + std::to_string(kWrongKept) +
           " האחרונות מכל סוג תרגיל, לפי פרק.</p>";
    out +=
        "<div class=\"wide\"><table class=\"wrong\"><caption class=\"unseen\">התשובות "
        "השגויות האחרונות של " +
        bdi(p.name) +
        "</caption><thead><tr><th scope=\"col\">תאריך</th><th scope=\"col\">פרק</th>"
        "<th scope=\"col\">סוג התרגיל</th><th class=\"n\" scope=\"col\">תשובה נכונה</th>"
        "<th class=\"n\" scope=\"col\">תשובה שהוקלדה</th></tr></thead><tbody>";
    for (const PupilKind& k : p.kinds) {
      for (const ShownWrong& w : k.wrong)
        put(out, "<tr><td class=\"n\">", date_time_of(w.start), "</td><td>",
            html_text(chapter_name(c, k.chapter)), "</td><td>",
            bdi(c.kind_names[static_cast<std::size_t>(k.kind)]), "</td><td class=\"n\">",
            html_text(w.right), "</td><td class=\"n\">",
            w.typed.empty() ? std::string("(ללא)") : html_text(w.typed), "</td></tr>");
    }
    out += "</tbody></table></div>";
    if (more > 0)
      out += "<p class=\"more\">ועוד " +
             (more == 1 ? std::string("תשובה שגויה אחת מוקדמת יותר")
                        : std::to_string(more) + " תשובות שגויות מוקדמות יותר") +
             ".</p>";
  }
  out += "</section>";
}

void notes(std::string& out, const ClassSummary& c) {
  if (c.notes.empty()) return;
  out += "<section class=\"notes\"><h2>הערות על הקבצים</h2><ul>";
  for (const Note& n : c.notes) out += "<li>" + note_hebrew(n, bdi, html_text) + "</li>";
  out += "</ul></section>";
}

}  // namespace

namespace {

// Broken UTF-8 and control characters replaced; markup escaped when asked.
std::string clean(std::string_view s, bool markup) {
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80 && !markup) {
      out += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
      ++i;
      continue;
    }
    if (c < 0x80) {
      switch (c) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&#39;";
          break;
        default:
          out += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // A whole, shortest-form UTF-8 sequence is kept; anything else is U+FFFD.
    std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    std::uint32_t cp = len == 4 ? c & 0x07u : len == 3 ? c & 0x0Fu : c & 0x1Fu;
    bool ok = len > 0 && c <= 0xF4 && i + len <= s.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
               cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0x80 && cp < 0xA0)))
      ok = false;
    if (!ok) {
      utf8::append(out, 0xFFFD);
      ++i;
      continue;
    }
    out.append(s.substr(i, len));
    i += len;
  }
  return out;
}

}  // namespace

std::string html_text(std::string_view s) {
  return clean(s, true);
}

namespace {

// A cell of the class table: valid UTF-8 without control characters, and
// text that a spreadsheet would take for a formula kept as text.
std::string sheet_text(const std::string& text) {
  std::string s = clean(text, false);
  if (!s.empty() && (s[0] == '=' || s[0] == '+' || s[0] == '-' || s[0] == '@')) return "'" + s;
  return s;
}

}  // namespace

std::vector<std::string> note_lines(const ClassSummary& c) {
  // Names set apart by isolates, as a line of text shows them.
  const auto name = [](const std::string& s) { return "\u2068" + clean(s, false) + "\u2069"; };
  const auto text = [](const std::string& s) { return std::string(s); };
  std::vector<std::string> lines;
  lines.reserve(c.notes.size());
  for (const Note& n : c.notes) lines.push_back(note_hebrew(n, name, text));
  return lines;
}

std::string render_html(const ClassSummary& c) {
  std::string out;
  out.reserve(std::size_t{64} * 1024);
  out +=
      "<!DOCTYPE html>\n<html lang=\"he\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>דוח הכיתה</title><style>";
  out += kStyle;
  out += "</style></head><body><header><h1>דוח הכיתה</h1><p class=\"lead\">";
  if (c.pupils.empty()) {
    out += "בקבצים שנבחרו אין מפגשי תרגול.";
  } else {
    out += std::to_string(c.pupils.size()) + (c.pupils.size() == 1 ? " תלמיד" : " תלמידים") + ", " +
           std::to_string(c.sessions) + (c.sessions == 1 ? " מפגש" : " מפגשים") + ", " +
           date_of(c.first);
    if (date_of(c.last) != date_of(c.first)) out += " עד " + date_of(c.last);
    out += ".";
  }
  out += "</p></header><main>";
  // What was skipped, merged or guessed comes first: the numbers below rest on it.
  notes(out, c);
  if (!c.pupils.empty()) {
    help(out, c);
    glance(out, c);
    kinds(out, c);
    for (const Pupil& p : c.pupils) pupil(out, c, p);
  }
  out += "</main></body></html>\n";
  return out;
}

std::string render_class_csv(const ClassSummary& c) {
  std::string out = "\xEF\xBB\xBF";
  std::vector<std::string> row = {"תלמיד"};
  for (int ch : c.chapters) {
    const std::string name = chapter_name(c, ch);
    row.push_back(sheet_text(name + " – ציון אחרון"));
    row.push_back(sheet_text(name + " – ציון מיטבי"));
    row.push_back(sheet_text(name + " – מפגשים"));
  }
  ::record::append_row(out, row);
  for (const Pupil& p : c.pupils) {
    row.assign(1, sheet_text(p.name));
    for (int ch : c.chapters) {
      const ChapterLine& line = p.chapters[ch];
      if (!line.played()) {
        row.insert(row.end(), 3, std::string());
        continue;
      }
      row.push_back(std::to_string(line.last));
      row.push_back(std::to_string(line.best));
      row.push_back(std::to_string(line.grades.size()));
    }
    ::record::append_row(out, row);
  }
  return out;
}

}  // namespace report
