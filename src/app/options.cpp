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

constexpr double kMaxVirtualSeconds = 1e8;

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
  std::size_t i = s.empty() || s[0] != '-' ? 0 : 1;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    return i - from;
  };
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  if (i != s.size()) return false;
  out = std::strtod(s.c_str(), nullptr);
  return true;
}

}  // namespace

const char* usage() {
  return "usage: geodrill [--display vga|ega|cga] [--scale N] [--fullscreen] [--kiosk]\n"
         "                [--kiosk-chord KEYS|none]\n"
         "                [--voices DIR] [--sound-card 'A220 I7'|none]\n"
         "                [--headless] [--seed N] [--keys TEXT | --keys-file FILE]\n"
         "                [--trace FILE] [--trace-tones] [--shots DIR] [--audio-out FILE.wav]\n"
         "                [--max-virtual-s N] [--record FILE] [--pupil NAME]\n"
         "                [--help] [--version]\n";
}

#ifndef GEODRILL_GUIDE
#define GEODRILL_GUIDE "guide.he.html"
#endif

namespace {

// The installed guide: under the program's own prefix when it is there (a
// package, a moved tree), else where the build would install it.
std::string guide_path() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const auto beside =
        exe.parent_path().parent_path() / "share" / "doc" / "geodrill" / "guide.he.html";
    if (std::filesystem::is_regular_file(beside, ec)) return beside.string();
  }
  return GEODRILL_GUIDE;
}

}  // namespace

std::string help_text() {
  return "\nA drill in elementary geometry for grades 3 to 5, in Hebrew.\n"
         "Headless runs take their keys from a script. The manual: man geodrill;\n"
         "the guide for parents and teachers, in Hebrew: " +
         guide_path() +
         "\n(the README beside it).\n"
         "\nExit codes: 0 a normal end, 1 no display (try --headless), 2 a bad option or\n"
         "input, 3 the key script ran out, 4 the virtual time limit, 5 an output that\n"
         "could not be written whole, 6 the window's display was lost.\n";
}

bool parse_key_chord(const std::string& text, plat::KeyChord& out) {
  std::string t;
  for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (t == "none") {
    out = plat::KeyChord{false, false, false, 0};
    return true;
  }
  plat::KeyChord chord{false, false, false, 0};
  int modifiers = 0;
  for (std::size_t start = 0;;) {
    const std::size_t end = t.find('+', start);
    const std::string part = t.substr(start, end == std::string::npos ? end : end - start);
    bool* modifier = part == "ctrl"    ? &chord.ctrl
                     : part == "alt"   ? &chord.alt
                     : part == "shift" ? &chord.shift
                                       : nullptr;
    if (modifier) {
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

bool check_pupil(const std::string& name, std::string& why) {
  constexpr std::size_t kMaxPupilChars = 64;
  if (name.empty()) {
    why = "a name, not an empty one";
    return false;
  }
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + static_cast<std::size_t>(len) > name.size()) {
      why = "not UTF-8 text";
      return false;
    }
    std::uint32_t cp = len == 1 ? b : b & (0x7Fu >> len);
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(name[i + static_cast<std::size_t>(k)]);
      if ((c & 0xC0) != 0x80) {
        why = "not UTF-8 text";
        return false;
      }
      cp = (cp << 6) | (c & 0x3Fu);
    }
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
    ++chars;
  }
  if (chars > kMaxPupilChars) {
    why = "at most 64 characters";
    return false;
  }
  return true;
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  return parse_options(args, error, Options{});
}

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error,
                                     const Options& base, bool whole) {
  Options o = base;
  // The options given, never their values: `--trace --seed` names a trace
  // file, and asks for no seed.
  std::vector<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string a = args[i];
    std::optional<std::string> attached;  // --name=value
    if (a.rfind("--", 0) == 0) {
      if (const auto eq = a.find('='); eq != std::string::npos) {
        attached = a.substr(eq + 1);
        a.resize(eq);
      }
    }
    given.push_back(a);
    auto value = [&](std::string& out) {
      if (attached) {
        out = *attached;
        return true;
      }
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // A file or directory option given an empty name would quietly mean none.
    auto path = [&](std::string& out) {
      if (!value(out)) return false;
      if (out.empty()) error = "option " + a + " needs a file name, not an empty one";
      return !out.empty();
    };
    auto flag = [&](bool& out) {
      if (!attached) {
        out = true;
        return true;
      }
      std::string v;
      for (char c : *attached) v += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (v.empty() || v == "yes" || v == "true" || v == "on" || v == "1") {
        out = true;
      } else if (v == "no" || v == "false" || v == "off" || v == "0") {
        out = false;
      } else {
        error = "bad value for " + a + ": '" + plat::shown(*attached) + "' (yes or no)";
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--display") {
      if (!value(v)) return std::nullopt;
      if (v == "vga")
        o.display = graph::Display::VGA;
      else if (v == "ega")
        o.display = graph::Display::EGA;
      else if (v == "cga")
        o.display = graph::Display::CGA;
      else {
        error = "bad value for --display: '" + plat::shown(v) + "' (vga, ega or cga)";
        return std::nullopt;
      }
    } else if (a == "--scale") {
      if (!value(v)) return std::nullopt;
      if (!parse_number(v, o.scale) || o.scale < 1 || o.scale > 16) {
        error = "bad value for --scale: '" + plat::shown(v) + "' (a whole number from 1 to 16)";
        return std::nullopt;
      }
    } else if (a == "--fullscreen") {
      if (!flag(o.fullscreen)) return std::nullopt;
    } else if (a == "--kiosk") {
      if (!flag(o.kiosk)) return std::nullopt;
    } else if (a == "--kiosk-chord") {
      if (!value(v)) return std::nullopt;
      if (!parse_key_chord(v, o.kiosk_chord)) {
        error = "bad value for --kiosk-chord: '" + plat::shown(v) +
                "' (two or three of ctrl, alt and shift and a letter or digit, joined by +, as "
                "ctrl+alt+shift+q; or none)";
        return std::nullopt;
      }
    } else if (a == "--voices") {
      if (!path(o.voices_dir)) return std::nullopt;
    } else if (a == "--sound-card") {
      if (!value(v)) return std::nullopt;
      o.sound_card = v;
    } else if (a == "--headless") {
      if (!flag(o.headless)) return std::nullopt;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!parse_number(v, o.seed)) {
        error =
            "bad value for --seed: '" + plat::shown(v) + "' (a whole number from 0 to 4294967295)";
        return std::nullopt;
      }
    } else if (a == "--keys") {
      if (!value(v)) return std::nullopt;
      o.keys = v;
      o.keys_file.reset();
    } else if (a == "--keys-file") {
      if (!value(v)) return std::nullopt;
      o.keys_file = v;
      o.keys.reset();
    } else if (a == "--trace") {
      if (!path(o.trace_file)) return std::nullopt;
    } else if (a == "--trace-tones") {
      if (!flag(o.trace_tones)) return std::nullopt;
    } else if (a == "--shots") {
      if (!path(o.shots_dir)) return std::nullopt;
    } else if (a == "--audio-out") {
      if (!path(o.audio_out)) return std::nullopt;
    } else if (a == "--record") {
      if (!path(o.record_file)) return std::nullopt;
      o.make_record_dir = false;
    } else if (a == "--pupil") {
      if (!value(v)) return std::nullopt;
      std::string why;
      if (!check_pupil(v, why)) {
        error = "bad value for --pupil: '" + plat::shown(v) + "' (" + why + ")";
        return std::nullopt;
      }
      o.pupil = v;
    } else if (a == "--max-virtual-s") {
      if (!value(v)) return std::nullopt;
      // The clock counts microseconds and the WAV samples in 64 bits: a
      // limit beyond three years would overflow them.
      if (!parse_number(v, o.max_virtual_s) || !std::isfinite(o.max_virtual_s) ||
          o.max_virtual_s <= 0 || o.max_virtual_s > kMaxVirtualSeconds) {
        error = "bad value for --max-virtual-s: '" + plat::shown(v) +
                "' (a positive number of seconds, at most 100000000)";
        return std::nullopt;
      }
    } else if (a == "--help" || a == "-h") {
      if (!flag(o.help)) return std::nullopt;
    } else if (a == "--version") {
      if (!flag(o.version)) return std::nullopt;
    } else {
      error = "unknown option: " + plat::shown(args[i]);
      return std::nullopt;
    }
  }
  auto is_given = [&given](const std::string& name) {
    return std::find(given.begin(), given.end(), name) != given.end();
  };
  if (is_given("--keys") && is_given("--keys-file")) {
    error = "--keys and --keys-file cannot be used together";
    return std::nullopt;
  }
  if (whole && !o.headless) {
    for (const std::string_view name : kHeadlessOnlyOptions) {
      if (is_given(std::string(name))) {
        error = std::string(name) + " needs --headless";
        return std::nullopt;
      }
    }
  }
  return o;
}

}  // namespace app
