// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/shown.h"

namespace app {

namespace {

// About 3.2 years. In microseconds this is 1e14, which a 64-bit count holds. The message in
// set_max_virtual_s spells the number out, so the two change together.
constexpr double kMaxVirtualSeconds = 1e8;

// The whole string must be the number: for "12x" from_chars stops at the x and the pointer test
// fails, though 12 is already in out. Empty text and a value too large for T fail by the error
// code.
template <typename T>
bool parse_number(const std::string& s, T& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Not every standard library has std::from_chars for double (the browser
// build's has not). The same forms are checked here and read by strtod,
// which the program's "C" locale gives a '.' point: digits with at most one
// point, an exponent after them; no sign but '-', no blank, no hexadecimal.
bool parse_number(const std::string& s, double& out) {
  // A leading '-' is only stepped over. Whether a negative number makes sense is for the caller's
  // range check.
  std::size_t i = s.empty() || s[0] != '-' ? 0 : 1;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i - from;
  };
  // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-"
  // alone do not.
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Refuses "1e" and "1e+", of which strtod would read the 1 and leave the rest.
    if (digits() == 0) return false;
  }
  if (i != s.size()) return false;
  // A form that is right but too large, as 1e999, becomes infinity and still returns true, so
  // callers must test for a finite value.
  out = std::strtod(s.c_str(), nullptr);
  return true;
}

// The result is a view into the caller's text and lives no longer than it. '\r' is among the
// blanks so that a name from a file with CRLF line ends does not keep it.
std::string_view trim_blanks(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

#ifndef GEODRILL_GUIDE
#define GEODRILL_GUIDE "guide.he.html"
#endif

namespace {

// The guide for parents and teachers where it is: under the program's own
// prefix (a package, a moved tree), where the build installs it, or in the
// source tree of a program run from its build tree; empty when it is nowhere.
std::string guide_path() {
#ifdef __EMSCRIPTEN__
  return GEODRILL_GUIDE;  // beside the page
#else
  std::vector<std::filesystem::path> places;
  std::error_code ec;
  // Where this link cannot be read, ec is set and the place beside the program is left out instead
  // of an exception being thrown.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec)
    places.push_back(exe.parent_path().parent_path() / "share" / "doc" / "geodrill" /
                     "guide.he.html");
  places.emplace_back(GEODRILL_GUIDE);
#ifdef GEODRILL_SOURCE_DOCS
  places.push_back(std::filesystem::path(GEODRILL_SOURCE_DOCS) / "guide.he.html");
#endif
  // The first place that holds the file wins, so the order of the pushes is the order of
  // preference. Relative paths are passed over: the fallback "guide.he.html" would otherwise be
  // found or not by the current directory.
  for (const auto& p : places)
    if (p.is_absolute() && std::filesystem::is_regular_file(p, ec)) return p.string();
  return {};
#endif
}

}  // namespace

std::string help_text() {
  std::string out = "\nA drill in elementary geometry for grades 3 to 5, in Hebrew.\n\n";
  // The help at one column; an option too wide for it has its help below.
  constexpr std::size_t kHelpColumn = 24;
  // The rows come from the same table that the parser searches, so an option added there shows up
  // here too.
  for (const OptionRow& row : option_table()) {
    std::string item = "  ";
    if (!row.alias.empty()) item += std::string(row.alias) + ", ";
    item += row.name;
    if (!row.value_name.empty()) item += " " + std::string(row.value_name);
    out += item;
    // Two blanks at least must part the option from its help. "  --scale N" has 11 characters and
    // gets 13 blanks; "  --display vga\|ega\|cga" has 23, so its help goes below. Clearing item
    // gives that line the full indent and keeps the subtraction from wrapping below zero.
    if (item.size() + 2 > kHelpColumn) {
      out += "\n";
      item.clear();
    }
    out += std::string(kHelpColumn - item.size(), ' ') + std::string(row.help);
    if (row.headless_only) out += " (needs --headless)";
    out += "\n";
  }
  out += "\nHeadless runs take their keys from a script. The manual: man geodrill.\n";
  if (const std::string guide = guide_path(); !guide.empty()) {
    out += "The guide for parents and teachers, in Hebrew: " + guide + "\n";
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(guide).parent_path() / "README.md", ec))
      out += "(the README beside it)\n";
  }
  out +=
      "\nExit codes: 0 a normal end, 1 no display (try --headless), 2 a bad option or\n"
      "input, 3 the key script ran out, 4 the virtual time limit, 5 an output that\n"
      "could not be written whole, 6 the window's display was lost.\n";
  return out;
}

// Splits the text at each '+' and takes the parts in any order, upper or lower case. The result is
// built in a local chord, so out keeps its old value when the text is refused.
bool parse_key_chord(const std::string& text, plat::KeyChord& out) {
  std::string t;
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "none") {
    // A chord with key 0 stands for no chord; the loop below cannot produce one, since it demands
    // a key.
    out = plat::KeyChord{false, false, false, 0};
    return true;
  }
  plat::KeyChord chord{false, false, false, 0};
  int modifiers = 0;
  for (std::size_t start = 0;;) {
    const std::size_t end = t.find('+', start);
    // An empty part, as in "ctrl++q" or after a trailing '+', is neither a modifier nor one
    // character long and so ends in the refusal.
    const std::string part = t.substr(start, end == std::string::npos ? end : end - start);
    bool* modifier = part == "ctrl"    ? &chord.ctrl
                     : part == "alt"   ? &chord.alt
                     : part == "shift" ? &chord.shift
                                       : nullptr;
    if (modifier) {
      // Without this, "ctrl+ctrl+q" would count as two modifiers and pass the test at the end.
      if (*modifier) return false;
      *modifier = true;
      ++modifiers;
    } else if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0])) &&
               chord.key == 0) {
      chord.key = part[0];
    } else {
      return false;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Two modifiers at least: no chord a child presses by chance.
  if (chord.key == 0 || modifiers < 2) return false;
  out = chord;
  return true;
}

// Decodes the name one code point at a time and refuses at the first bad one. why is written only
// on refusal; set_pupil relies on that to tell the outcome.
bool check_pupil(const std::string& name, std::string& why) {
  constexpr std::size_t kMaxPupilChars = 64;
  if (name.empty()) {
    why = "a name, not an empty one";
    return false;
  }
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    // The length comes from the lead byte's top bits. A continuation byte (0x80 to 0xBF) standing
    // first, or a byte from 0xF8 up, gives 0 and is refused.
    const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > name.size()) {
      why = "not UTF-8 text";
      return false;
    }
    // The mask drops the length bits of the lead byte. For 0xD7 0x90, 0xD7 & 0x1F is 0x17, and
    // shifting by 6 and adding 0x10 gives 0x5D0.
    std::uint32_t cp = len == 1 ? b : b & (0x7Fu >> len);
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(name[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) {
        why = "not UTF-8 text";
        return false;
      }
      cp = (cp << 6) | (c & 0x3Fu);
    }
    // The least code point each length may carry, indexed by len. It refuses overlong forms: 0xC0
    // 0x80 decodes to 0, below the 0x80 that two bytes need.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      why = "not UTF-8 text";
      return false;
    }
    // Control characters, and the separators that end a line in a
    // spreadsheet's cell as a line end does.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
      why = "a name without control characters";
      return false;
    }
    i += static_cast<std::size_t>(len);
    // Code points are counted, not bytes, so 64 Hebrew letters pass although they take 128 bytes.
    ++chars;
  }
  if (chars > kMaxPupilChars) {
    why = "at most 64 characters";
    return false;
  }
  return true;
}

// Names are parted by commas or line ends and trimmed; empty entries are skipped, so "a, b,,a"
// gives a and b. On a bad name the function stops, and names still holds those read before it.
bool parse_pupil_list(std::string_view text, std::vector<std::string>& names, std::string& why) {
  names.clear();
  std::size_t start = 0;
  while (start <= text.size()) {
    // After the last separator the search returns npos, which min brings down to the text's size.
    // start then becomes size + 1 and ends the loop.
    const std::size_t end = std::min(text.find_first_of(",\n", start), text.size());
    const std::string name(trim_blanks(text.substr(start, end - start)));
    start = end + 1;
    if (name.empty()) continue;
    std::string bad;
    if (!check_pupil(name, bad)) {
      why = "the name '" + plat::shown(name) + "': " + bad;
      return false;
    }
    // Repeats are dropped by exact comparison and the first one keeps its place, so names
    // differing only in case both stay.
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  if (names.empty()) why = "one name or more";
  return !names.empty();
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  return parse_options(args, error, Options{});
}

namespace {

using Kind = OptionRow::Kind;
using Usage = OptionRow::Usage;

// This setter and most of those below report success by why still being empty, so the caller must
// pass an empty why; an old message left in it would make a good value look refused.
bool set_display(Options& o, const std::string& v, std::string& why) {
  if (v == "vga")
    o.display = graph::Display::VGA;
  else if (v == "ega")
    o.display = graph::Display::EGA;
  else if (v == "cga")
    o.display = graph::Display::CGA;
  else
    why = "vga, ega or cga";
  return why.empty();
}

bool set_scale(Options& o, const std::string& v, std::string& why) {
  // parse_number writes straight into o, so a refused 17 is already in o.scale. parse_options
  // returns nothing in that case and its copy is dropped.
  if (!parse_number(v, o.scale) || o.scale < 1 || o.scale > 16) why = "a whole number from 1 to 16";
  return why.empty();
}

bool set_sound_card(Options& o, const std::string& v, std::string& /*why*/) {
  o.sound_card = v;
  return true;
}

bool set_seed(Options& o, const std::string& v, std::string& why) {
  // The type of o.seed sets the range: a larger number fails inside parse_number.
  if (!parse_number(v, o.seed)) why = "a whole number from 0 to 4294967295";
  return why.empty();
}

bool set_keys(Options& o, const std::string& v, std::string& /*why*/) {
  o.keys = v;
  // At most one of keys and keys_file is set. Clearing the other lets a later choice replace one
  // that came with the base options.
  o.keys_file.reset();
  return true;
}

bool set_keys_file(Options& o, const std::string& v, std::string& /*why*/) {
  o.keys_file = v;
  o.keys.reset();
  return true;
}

bool set_pupil(Options& o, const std::string& v, std::string& why) {
  if (check_pupil(v, why)) o.pupil = v;
  return why.empty();
}

bool set_pupils(Options& o, const std::string& v, std::string& why) {
  // A names file is read when the run starts (app/pupil_picker.h); a list
  // is checked here.
  if (v.size() > 1 && v[0] == '@') {
    // Kept with its '@', which is what marks it as a file's name rather than a list.
    o.pupils = v;
    return true;
  }
  std::vector<std::string> names;
  // The text is stored as given; the parsed names serve only the check. A lone "@" must not reach
  // parse_pupil_list, where it would pass as a name of one character.
  if (v != "@" && parse_pupil_list(v, names, why)) o.pupils = v;
  if (v == "@") why = "a file's name after @";
  return why.empty();
}

bool set_max_virtual_s(Options& o, const std::string& v, std::string& why) {
  // The clock counts microseconds and the WAV samples in 64 bits: a limit
  // beyond three years would overflow them.
  if (!parse_number(v, o.max_virtual_s) || !std::isfinite(o.max_virtual_s) ||
      o.max_virtual_s <= 0 || o.max_virtual_s > kMaxVirtualSeconds)
    why = "a positive number of seconds, at most 100000000";
  // Fractions are allowed, as 0.5. The test for a finite number above is what catches 1e999.
  return why.empty();
}

bool set_kiosk_chord(Options& o, const std::string& v, std::string& why) {
  if (!parse_key_chord(v, o.kiosk_chord))
    why =
        "two or three of ctrl, alt and shift and a letter or digit, joined by +, as "
        "ctrl+alt+shift+q; or none";
  return why.empty();
}

// In the usage's order. headless, help and version have no settings name:
// a settings file that said `headless = yes` would turn every menu's drill
// into a run without a window.
constexpr OptionRow kOptions[] = {
    {.name = "--display",
     .kind = Kind::Value,
     .value_name = "vga|ega|cga",
     .set = set_display,
     .help = "the graphics that start-up detects (default vga)",
     .setting = "display"},
    {.name = "--scale",
     .kind = Kind::Value,
     .value_name = "N",
     .set = set_scale,
     .help = "window size: 1 to 16 times the screen's",
     .setting = "scale"},
    {.name = "--fullscreen",
     .flag = &Options::fullscreen,
     .help = "start in full screen",
     .setting = "fullscreen"},
    {.name = "--kiosk",
     .flag = &Options::kiosk,
     .help = "a lab's drill, which only the teacher ends",
     .setting = "kiosk"},
    {.name = "--kiosk-chord",
     .kind = Kind::Value,
     .value_name = "KEYS|none",
     .set = set_kiosk_chord,
     .help = "the teacher's chord that ends a kiosk (default ctrl+alt+shift+q)",
     .setting = "kiosk-chord",
     .usage = Usage::NewLine},
    {.name = "--voices",
     .kind = Kind::Path,
     .value_name = "DIR",
     .text = &Options::voices_dir,
     .help = "look for the voice files in DIR only",
     .path = true,
     .setting = "voices",
     .usage = Usage::NewLine},
    {.name = "--sound-card",
     .kind = Kind::Value,
     .value_name = "'A220 I7'|none",
     .set = set_sound_card,
     .help = "the emulated sound card (else BLASTER, else A220 I7)",
     .setting = "sound-card"},
    {.name = "--headless",
     .flag = &Options::headless,
     .help = "no window, no sound device: keys from a script",
     .usage = Usage::NewLine},
    {.name = "--seed",
     .kind = Kind::Value,
     .value_name = "N",
     .set = set_seed,
     .help = "the virtual clock's start, default 0",
     .headless_only = true,
     .setting = "seed"},
    {.name = "--keys",
     .kind = Kind::Value,
     .value_name = "TEXT",
     .set = set_keys,
     .help = "the key script",
     .headless_only = true,
     .setting = "keys"},
    {.name = "--keys-file",
     .kind = Kind::Value,
     .value_name = "FILE",
     .set = set_keys_file,
     .help = "the key script, read from FILE",
     .headless_only = true,
     .path = true,
     .setting = "keys-file",
     .usage = Usage::Or},
    {.name = "--trace",
     .kind = Kind::Path,
     .value_name = "FILE",
     .text = &Options::trace_file,
     .help = "a trace of the run, JSON Lines (-: standard output)",
     .path = true,
     .setting = "trace",
     .usage = Usage::NewLine},
    {.name = "--trace-tones",
     .flag = &Options::trace_tones,
     .help = "also trace every tone start and stop",
     .setting = "trace-tones"},
    {.name = "--shots",
     .kind = Kind::Path,
     .value_name = "DIR",
     .text = &Options::shots_dir,
     .help = "a PNG of the screen at each key read",
     .headless_only = true,
     .path = true,
     .setting = "shots"},
    {.name = "--audio-out",
     .kind = Kind::Path,
     .value_name = "FILE.wav",
     .text = &Options::audio_out,
     .help = "everything played, as a WAV",
     .headless_only = true,
     .path = true,
     .setting = "audio-out"},
    {.name = "--max-virtual-s",
     .kind = Kind::Value,
     .value_name = "N",
     .set = set_max_virtual_s,
     .help = "end a headless run after N virtual seconds (3600)",
     .setting = "max-virtual-s",
     .usage = Usage::NewLine},
    {.name = "--record",
     .kind = Kind::Path,
     .value_name = "FILE",
     .text = &Options::record_file,
     .help = "append the record for the teacher to FILE",
     .path = true,
     .setting = "record"},
    {.name = "--pupil",
     .kind = Kind::Value,
     .value_name = "NAME",
     .set = set_pupil,
     .help = "who plays, for the record (else the account's name)",
     .setting = "pupil"},
    {.name = "--pupils",
     .kind = Kind::Value,
     .value_name = "A,B,C|@FILE",
     .set = set_pupils,
     .help = "before each run the pupil picks a name of these (or FILE's)",
     .path = true,
     .setting = "pupils",
     .usage = Usage::NewLine},
    {.name = "--help",
     .alias = "-h",
     .flag = &Options::help,
     .help = "this text",
     .usage = Usage::NewLine},
    {.name = "--version", .flag = &Options::version, .help = "the version"},
};

// A switch's `--name=value`: true, false, or nullopt for a value that is neither.
std::optional<bool> switch_value(const std::string& value) {
  std::string v;
  for (char c : value) v += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // An empty value counts as yes, so `--kiosk=` acts as `--kiosk` does.
  if (v.empty() || v == "yes" || v == "true" || v == "on" || v == "1") return true;
  if (v == "no" || v == "false" || v == "off" || v == "0") return false;
  return std::nullopt;
}

}  // namespace

// Puts each table row in brackets, in table order; the row's usage field decides whether it goes
// on the same line, starts a new one or joins the row before.
std::string usage() {
  std::string out = "usage: geodrill";
  const std::string indent(out.size(), ' ');
  for (const OptionRow& row : kOptions) {
    std::string item(row.name);
    if (!row.value_name.empty()) {
      item += ' ';
      item += row.value_name;
    }
    if (row.usage == Usage::Or) {
      // Overwrites the closing bracket of the row before, so "[--keys TEXT]" grows into "[--keys
      // TEXT \| --keys-file FILE]". An Or row must therefore stand right after its alternative and
      // cannot be the first.
      out.back() = ' ';
      out += "| " + item + "]";
      continue;
    }
    out += row.usage == Usage::NewLine ? "\n" + indent + " " : " ";
    out += "[" + item + "]";
  }
  return out + "\n";
}

// The table is static, so the span, and the row pointers the two finders return, stay valid for
// the whole run.
std::span<const OptionRow> option_table() {
  return kOptions;
}

const OptionRow* find_option(std::string_view name) {
  // Rows without an alias hold an empty one. Unless these are skipped, an empty argument would
  // match the first of them instead of being unknown.
  for (const OptionRow& row : kOptions)
    if (row.name == name || (!row.alias.empty() && row.alias == name)) return &row;
  return nullptr;
}

const OptionRow* find_setting(std::string_view name) {
  // The same guard as for aliases: an empty name would otherwise find --headless, the first row
  // that no settings file may name.
  for (const OptionRow& row : kOptions)
    if (!row.setting.empty() && row.setting == name) return &row;
  return nullptr;
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error,
                                     const Options& base, bool whole) {
  // Works on a copy, so options not named in args keep the base's values and a refusal leaves the
  // base untouched.
  Options o = base;
  // The options given, never their values: `--trace --seed` names a trace
  // file, and asks for no seed.
  std::vector<const OptionRow*> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    std::optional<std::string> attached;  // --name=value
    // Only long names are split, at the first '=', so the value may hold more of them. "-h=yes" is
    // looked up whole and is unknown.
    if (a.rfind("--", 0) == 0) {
      if (const auto eq = a.find('='); eq != std::string::npos) {
        attached = a.substr(eq + 1);
        a.resize(eq);
      }
    }
    const OptionRow* row = find_option(a);
    if (!row) {
      error = "unknown option: " + plat::shown(args[i]);
      return std::nullopt;
    }
    // Stores the row and not the text typed, so -h is noted as --help.
    given.push_back(row);
    if (row->kind == Kind::Switch) {
      // The bare switch turns it on; `--kiosk=no` can turn off one that the base has on.
      const std::optional<bool> on = attached ? switch_value(*attached) : true;
      if (!on) {
        // The name can go into the message as it is, since it matched the table. The value is the
        // user's own text and goes through plat::shown.
        error = "bad value for " + a + ": '" + plat::shown(*attached) + "' (yes or no)";
        return std::nullopt;
      }
      o.*(row->flag) = *on;
      continue;
    }
    std::string v;
    if (attached) {
      v = *attached;
    } else if (i + 1 < args.size()) {
      // Stepping i here keeps the value from being read as an option on the next turn.
      v = args[++i];
    } else {
      error = "option " + a + " needs a value";
      return std::nullopt;
    }
    if (row->kind == Kind::Path) {
      // A file or directory option given an empty name would quietly mean none.
      if (v.empty()) {
        error = "option " + a + " needs a file name, not an empty one";
        return std::nullopt;
      }
      o.*(row->text) = v;
      continue;
    }
    // Fresh for each option, as the setters take a message in it for a refusal.
    std::string why;
    if (!row->set(o, v, why)) {
      error = "bad value for " + a;
      error += ": '";
      error += plat::shown(v);
      error += "' (";
      error += why;
      error += ")";
      return std::nullopt;
    }
  }
  auto is_given = [&given](std::string_view name) {
    return std::any_of(given.begin(), given.end(),
                       [name](const OptionRow* row) { return row->name == name; });
  };
  // Only the list of given options can show this clash: each setter clears the other's field, so o
  // holds just the later of the two.
  if (is_given("--keys") && is_given("--keys-file")) {
    error = "--keys and --keys-file cannot be used together";
    return std::nullopt;
  }
  // Runs after the loop so that `--seed 5 --headless` is as good as the other order. It looks at
  // what args named, so a seed that came with the base needs no --headless. With several such
  // options the first in table order is reported.
  if (whole && !o.headless) {
    for (const OptionRow& row : kOptions) {
      if (row.headless_only && is_given(row.name)) {
        error = std::string(row.name) + " needs --headless";
        return std::nullopt;
      }
    }
  }
  return o;
}

}  // namespace app
