#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/program.h"
#include "app/record.h"
#include "backends/headless/headless_backend.h"
#include "dos/dosfile.h"
#include "dos/graph.h"
#include "platform/trace.h"
#include "soundcard/sbkit.h"

#ifndef GEODRILL_VERSION
#define GEODRILL_VERSION "dev"
#endif

namespace app {

namespace {

bool read_file(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

// Where the voice files are looked for: the --voices directory alone, or the
// current directory, then beside the program, then the installed data.
std::vector<std::string> voice_dirs(const Options& o) {
  if (!o.voices_dir.empty()) return {o.voices_dir};
  std::vector<std::string> dirs = {"."};
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    dirs.push_back((exe.parent_path() / "voices").string());
    dirs.push_back((exe.parent_path().parent_path() / "share" / "geodrill" / "voices").string());
  }
#ifdef GEODRILL_DATA_DIR
  dirs.push_back(std::string(GEODRILL_DATA_DIR) + "/voices");
#endif
  return dirs;
}

// The emulated card: --sound-card, else BLASTER, else the customary default.
bool configure_card(const Options& o, std::string& error) {
  if (o.sound_card) {
    if (sbkit::configure(*o.sound_card, error)) return true;
    error = "bad value for --sound-card: " + error;
    return false;
  }
  if (const char* blaster = std::getenv("BLASTER"); blaster && *blaster) {
    if (sbkit::configure(blaster, error)) return true;
    std::cerr << "geodrill: ignoring BLASTER: " << error << "\n";
  }
  return sbkit::configure("A220 I7", error);
}

}  // namespace

int run(const std::vector<std::string>& args, const WindowFactory& open_window) {
  std::string error;
  auto opt = parse_options(args, error);
  if (!opt) {
    std::cerr << "geodrill: " << error << "\n" << usage();
    return 2;
  }
  if (opt->help) {
    std::cout << usage()
              << "\nA drill in elementary geometry for grades 3 to 5, in Hebrew.\n"
                 "Headless runs take their keys from a script; see the README.\n";
    return 0;
  }
  if (opt->version) {
    std::cout << "geodrill " << GEODRILL_VERSION << "\n";
    return 0;
  }

  reset_all();
  graph::set_detected_display(opt->display);
  if (!configure_card(*opt, error)) {
    std::cerr << "geodrill: " << error << "\n" << usage();
    return 2;
  }
  dosfile::set_search_dirs(voice_dirs(*opt));

  std::ofstream trace_out;
  if (!opt->trace_file.empty()) {
    trace_out.open(opt->trace_file, std::ios::binary | std::ios::trunc);
    if (!trace_out) {
      std::cerr << "geodrill: cannot write the trace file " << opt->trace_file << "\n";
      return 2;
    }
    trace::set_sink([&trace_out](const std::string& line) { trace_out << line << '\n'; });
    trace::set_tones(opt->trace_tones);
  } else {
    trace::set_sink({});
    trace::set_tones(false);
  }

  // The record opens before any screen, so that a file it cannot write stops
  // the run at once; every way out from here closes it.
  if (!opt->record_file.empty() && !record::open(opt->record_file, error)) {
    std::cerr << "geodrill: " << error << "\n";
    trace::set_sink({});
    return 2;
  }
  struct RecordCloser {
    RecordCloser() = default;
    RecordCloser(const RecordCloser&) = delete;
    RecordCloser& operator=(const RecordCloser&) = delete;
    RecordCloser(RecordCloser&&) = delete;
    RecordCloser& operator=(RecordCloser&&) = delete;
    ~RecordCloser() { record::close(); }
  } record_closer;

  std::unique_ptr<plat::Backend> window;
  std::unique_ptr<plat::headless::HeadlessBackend> headless;
  if (opt->headless) {
    plat::headless::Options h;
    h.seed = opt->seed;
    h.max_virtual_s = opt->max_virtual_s;
    h.audio_out = opt->audio_out;
    h.shots_dir = opt->shots_dir;
    if (opt->keys) h.keys = *opt->keys;
    if (opt->keys_file && !read_file(*opt->keys_file, h.keys)) {
      std::cerr << "geodrill: cannot read the key script " << *opt->keys_file << "\n";
      trace::set_sink({});
      return 2;
    }
    if (!h.shots_dir.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(h.shots_dir, ec);
      if (ec) {
        std::cerr << "geodrill: cannot make the shots directory " << h.shots_dir << "\n";
        trace::set_sink({});
        return 2;
      }
    }
    headless = plat::headless::HeadlessBackend::create(h, error);
    if (!headless) {
      std::cerr << "geodrill: " << error << "\n";
      trace::set_sink({});
      return 2;
    }
    plat::install_backend(headless.get());
  } else {
    if (open_window) window = open_window(*opt, error);
    if (!window) {
      if (!open_window) error = "this build has no window backend";
      std::cerr << "geodrill: " << error << "; try --headless\n";
      trace::set_sink({});
      return 1;
    }
    plat::install_backend(window.get());
  }

  int code = 0;
  try {
    PROGRAM();
  } catch (const plat::RunEnd& end) {
    code = end.code;
    if (!end.message.empty()) std::cerr << "geodrill: " << end.message << "\n";
  }
  // A record row that could not be written makes the run's end a failed
  // output, however the run ended.
  if (!record::close()) code = 5;
  if (headless) headless->finish();
  trace::exit(code);
  trace::set_sink({});
  plat::install_backend(nullptr);
  return code;
}

}  // namespace app
