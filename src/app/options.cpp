// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <locale>
#include <sstream>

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
// build's has not). A stream in the classic locale reads the same numbers;
// like from_chars it is refused a leading '+' or blank, and hexadecimal,
// which some libraries' streams read.
bool parse_number(const std::string& s, double& out) {
  if (s.empty() || s.front() == '+' || std::isspace(static_cast<unsigned char>(s.front())) ||
      s.find_first_of("xX") != std::string::npos)
    return false;
  std::istringstream in(s);
  in.imbue(std::locale::classic());
  in >> std::noskipws >> out;
  return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

}  // namespace

const char* usage() {
  return "usage: geodrill [--display vga|ega|cga] [--scale N] [--fullscreen] [--kiosk]\n"
         "                [--voices DIR] [--sound-card 'A220 I7'|none]\n"
         "                [--headless] [--seed N] [--keys TEXT | --keys-file FILE]\n"
         "                [--trace FILE] [--trace-tones] [--shots DIR] [--audio-out FILE.wav]\n"
         "                [--max-virtual-s N] [--record FILE] [--help] [--version]\n";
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

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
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
      o.fullscreen = true;
    } else if (a == "--kiosk") {
      o.kiosk = true;
    } else if (a == "--voices") {
      if (!path(o.voices_dir)) return std::nullopt;
    } else if (a == "--sound-card") {
      if (!value(v)) return std::nullopt;
      o.sound_card = v;
    } else if (a == "--headless") {
      o.headless = true;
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
    } else if (a == "--keys-file") {
      if (!value(v)) return std::nullopt;
      o.keys_file = v;
    } else if (a == "--trace") {
      if (!path(o.trace_file)) return std::nullopt;
    } else if (a == "--trace-tones") {
      o.trace_tones = true;
    } else if (a == "--shots") {
      if (!path(o.shots_dir)) return std::nullopt;
    } else if (a == "--audio-out") {
      if (!path(o.audio_out)) return std::nullopt;
    } else if (a == "--record") {
      if (!path(o.record_file)) return std::nullopt;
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
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else {
      error = "unknown option: " + plat::shown(a);
      return std::nullopt;
    }
  }
  if (o.keys && o.keys_file) {
    error = "--keys and --keys-file cannot be used together";
    return std::nullopt;
  }
  if (!o.headless) {
    for (const char* name : {"--keys", "--keys-file", "--shots", "--audio-out", "--seed"}) {
      bool given = false;
      for (const auto& a : args) given |= a == name;
      if (given) {
        error = std::string(name) + " needs --headless";
        return std::nullopt;
      }
    }
  }
  return o;
}

}  // namespace app
