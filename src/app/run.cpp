// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/program.h"
#include "app/pupil_picker.h"
#include "app/record.h"
#include "app/settings.h"
#include "app/start_message.h"
#include "backends/headless/headless_backend.h"
#include "backends/headless/shot_name.h"
#include "dos/dosfile.h"
#include "dos/graph.h"
#include "platform/drill_events.h"
#include "platform/error_line.h"
#include "platform/exit_code.h"
#include "platform/kiosk_lock.h"
#include "platform/output_file.h"
#include "platform/read_all.h"
#include "platform/run_end.h"
#include "platform/run_files.h"
#include "platform/shown.h"
#include "platform/signals.h"
#include "platform/trace.h"
#include "soundcard/sbkit.h"

#ifndef GEODRILL_VERSION
#define GEODRILL_VERSION "dev"
#endif

namespace app {

namespace {

// A key script is typed by hand or made by a test; this is far beyond
// either, and keeps a runaway input (/dev/zero) from filling the memory.
constexpr std::size_t kMaxKeyScriptBytes = std::size_t{16} << 20;

void say(const std::string& line) {
  plat::say_error(line);
}

// The whole key script, from a file, a pipe or a device; a directory, a
// failed read and a script over the cap are refused.
bool read_key_script(const std::string& path, std::string& out, std::string& error) {
  return plat::read_input(path, "the key script " + plat::shown(path), kMaxKeyScriptBytes, "16 MiB",
                          out, error);
}

bool check_voices_dir(const std::string& dir, std::string& error) {
  const int err = plat::dir_unusable(dir, R_OK | X_OK);
  if (err == 0) return true;
  error = "cannot read the voice directory " + plat::shown(dir) + ": " + std::strerror(err);
  return false;
}

// Where the voice files are looked for: the --voices directory alone, or the
// current directory, then beside the program, then the installed data.
std::vector<std::string> voice_dirs(const Options& o) {
  if (!o.voices_dir.empty()) return {o.voices_dir};
  std::vector<std::string> dirs = {"."};
#ifndef __EMSCRIPTEN__
  // (Built for a browser or node, the program is no file of its own.)
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    dirs.push_back((exe.parent_path() / "voices").string());
    dirs.push_back((exe.parent_path().parent_path() / "share" / "geodrill" / "voices").string());
  }
#endif
#ifdef GEODRILL_DATA_DIR
  dirs.push_back(std::string(GEODRILL_DATA_DIR) + "/voices");
#endif
  return dirs;
}

// The voice files a run may play: every .voc file in the voice directories.
void add_voice_inputs(const std::vector<std::string>& dirs, plat::RunFiles& files) {
  for (const auto& dir : dirs) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec)) {
      std::string ext = e.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext == ".voc") files.input("voice file", e.path().string());
    }
  }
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
    say("ignoring BLASTER: " + error);
  }
  return sbkit::configure("A220 I7", error);
}

// --help and --version: a failed write is not a success.
int print(const std::string& text, const char* what) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    say(std::string("cannot write the ") + what + ": " + std::strerror(errno));
    return plat::kOutputFailed;
  }
  return plat::kNormalEnd;
}

// The kiosk's next run: the record closed with its session whole, the drill
// as at start-up, the record opened again for the next session. A record
// that cannot be opened again is said on stderr, the drill goes on without
// it, and the run ends as one whose output failed. With --pupils the next
// pupil picks their name first.
void next_kiosk_run(Options& o, const std::vector<std::string>& pupils) {
  record::close();
  reset_drill();
  if (!pupils.empty()) o.pupil = choose_pupil(pupils);
  std::string error;
  if (!o.record_file.empty() && !record::open(o.record_file, o.pupil, error)) {
    say(error + "; the next sessions are not recorded");
    plat::mark_output_failed();
  }
}

// The first run's pupil, from the picker: the record, opened at start-up
// before anyone chose, is opened again under the name (it has no row yet).
void first_pupil_run(Options& o, const std::vector<std::string>& pupils) {
  o.pupil = choose_pupil(pupils);
  if (o.record_file.empty()) return;
  record::close();
  std::string error;
  if (!record::open(o.record_file, o.pupil, error)) {
    say(error + "; the sessions are not recorded");
    plat::mark_output_failed();
  }
}

// From here on a signal ends a headless run at its next wait, with every
// output whole (the window hears them through SDL, as a closed window).
class SignalsCaught {
 public:
  explicit SignalsCaught(bool on) : on_(on) {
    if (on_) plat::catch_end_signals();
  }
  SignalsCaught(const SignalsCaught&) = delete;
  SignalsCaught& operator=(const SignalsCaught&) = delete;
  SignalsCaught(SignalsCaught&&) = delete;
  SignalsCaught& operator=(SignalsCaught&&) = delete;
  ~SignalsCaught() {
    if (on_) plat::release_end_signals();
  }

 private:
  bool on_;
};

// One run, in the phases app::run takes it through: check, open, run, close.
// A failed output of any kind (a record row among them) is said where it
// happens and marks the run's outputs as failed (plat::output_failed); the
// close turns that into the exit code.
class Run {
 public:
  Run(const std::vector<std::string>& args, const StartErrorBox& box) : args_(args), box_(box) {}

  // Every option and input read and checked and every output checked
  // against them before anything is opened: a run that cannot start leaves
  // every file as it was. The exit code when the run ends here (--help,
  // --version, a run that cannot start).
  std::optional<int> check();
  bool headless() const { return headless_ != nullptr; }
  // The record, then the window, then the other outputs; the backend
  // installed. The exit code when the run cannot start.
  std::optional<int> open(const WindowFactory& open_window);
  // The program (in a kiosk, run after run); the code it ended with.
  int play();
  // The end of every run: the outputs closed, the trace last, its last line
  // the code the run ends with.
  int close(int code);

 private:
  int cannot_start(StartProblem what, const std::string& path);

  const std::vector<std::string>& args_;
  const StartErrorBox& box_;
  std::string error_;
  OptionsProblem problem_;
  bool window_run_ = false;
  std::optional<Options> opt_;
  std::vector<std::string> pupils_;  // --pupils' names, to pick from before each run
  plat::RunFiles files_;
  plat::OutputFile* trace_file_ = nullptr;
  plat::OutputFile* audio_file_ = nullptr;
  std::unique_ptr<backends::headless::HeadlessBackend> headless_;
  std::unique_ptr<plat::Backend> window_;
};

int Run::cannot_start(StartProblem what, const std::string& path) {
  say(error_);
  if (what == StartProblem::Option) std::fputs(usage().c_str(), stderr);
  // Beside a running kiosk the box cannot be reached: it goes by itself.
  const int close_after_s = what == StartProblem::KioskRunning ? 20 : 0;
  if (window_run_) box_(start_title(), start_message(what, path, problem_.line), close_after_s);
  return plat::kCannotStart;
}

std::optional<int> Run::check() {
  opt_ = load_options(
      args_, [](const char* name) -> const char* { return std::getenv(name); }, error_, problem_);
  // A window run that cannot start says why on the desktop too: a pupil
  // started it from a menu, and nobody reads its stderr.
  window_run_ = box_ && (opt_ ? !opt_->headless
                              : std::find(args_.begin(), args_.end(), "--headless") == args_.end());
  if (!opt_) {
    if (problem_.file.empty()) return cannot_start(StartProblem::Option, "");
    return cannot_start(StartProblem::Setting, problem_.file);
  }
  const Options& o = *opt_;
  if (o.help) return print(usage() + help_text(), "help text");
  if (o.version) return print("geodrill " GEODRILL_VERSION "\n", "version");

  reset_all();
  graph::set_detected_display(o.display);
  if (!configure_card(o, error_)) return cannot_start(StartProblem::Option, "");
  if (!o.voices_dir.empty() && !check_voices_dir(o.voices_dir, error_))
    return cannot_start(StartProblem::File, "");
  const std::vector<std::string> dirs = voice_dirs(o);
  dosfile::set_search_dirs(dirs);

  // The voice files matter only as inputs that no output may overwrite.
  if (!o.trace_file.empty() || !o.audio_out.empty() || !o.shots_dir.empty() ||
      !o.record_file.empty())
    add_voice_inputs(dirs, files_);
  std::string keys;
  if (o.keys) keys = *o.keys;
  if (o.keys_file) {
    if (!read_key_script(*o.keys_file, keys, error_)) return cannot_start(StartProblem::File, "");
    files_.input("key script", *o.keys_file);
  }
  if (!o.pupils.empty()) {
    if (!load_pupils(o.pupils, pupils_, error_)) return cannot_start(StartProblem::File, "");
    if (o.pupils[0] == '@') files_.input("names file", o.pupils.substr(1));
  }
  if (!o.trace_file.empty())
    trace_file_ =
        &files_.output("trace file", o.trace_file, plat::OutputFile::Mode::Truncate, false, true);
  if (!o.audio_out.empty())
    audio_file_ = &files_.output("audio file", o.audio_out, plat::OutputFile::Mode::Truncate, true);
  if (!o.shots_dir.empty())
    files_.shots_dir(o.shots_dir,
                     [](std::string_view name) { return backends::headless::is_shot_name(name); });
  // A settings file names one record for every account, and a teacher one
  // for a new class (`--record ~/records/class.csv`): its folder may not be
  // there yet, and is made when the run starts.
  if (!o.record_file.empty()) files_.external_output("record file", o.record_file, true);
  if (!files_.check(error_)) {
    const bool record = error_.find("the record file") != std::string::npos;
    return cannot_start(record ? StartProblem::Record : StartProblem::File, o.record_file);
  }

  // One kiosk a display and account: a second one would take the screen and
  // the keys beside the first.
  if (o.kiosk && !o.headless) {
    switch (plat::take_kiosk_lock(error_)) {
      case plat::KioskLock::Taken:
        break;
      case plat::KioskLock::Held:
        error_ = "a kiosk is already running on this display; this one does not start";
        return cannot_start(StartProblem::KioskRunning, "");
      case plat::KioskLock::Unknown:
        say(error_);
        break;
    }
  }

  // The headless backend parses the key script and opens nothing.
  if (o.headless) {
    backends::headless::Options h;
    h.seed = o.seed;
    h.max_virtual_s = o.max_virtual_s;
    h.shots_dir = o.shots_dir;
    h.keys = std::move(keys);
    headless_ = backends::headless::HeadlessBackend::create(std::move(h), error_);
    if (!headless_) {
      say(error_);
      return plat::kCannotStart;
    }
  }
  return std::nullopt;
}

std::optional<int> Run::open(const WindowFactory& open_window) {
  const Options& o = *opt_;
  // The record opens before any screen, so that a file it cannot write stops
  // the run at once; every way out from here closes it.
  if (!o.record_file.empty() &&
      (!files_.make_folders(error_) || !record::open(o.record_file, o.pupil, error_)))
    return cannot_start(StartProblem::Record, o.record_file);

  // The window before the other outputs: a run without a display empties no
  // trace.
  if (!o.headless) {
    if (open_window) window_ = open_window(o, error_);
    if (!window_) {
      if (!open_window) error_ = "this build has no window backend";
      say(error_ + "; try --headless");
      record::close();
      return plat::kNoDisplay;
    }
  }

  if (!files_.open_outputs(error_)) {
    const int code = cannot_start(StartProblem::File, "");
    record::close();
    return code;
  }
  if (trace_file_) {
    trace::set_sink([file = trace_file_](const std::string& line) {
      file->write(line);
      file->write("\n");
    });
    trace::set_tones(o.trace_tones);
  }
  // Without --trace the sink stays as reset_all left it, or as the backend
  // set it (the page writes its trace on the browser's console).
  if (headless_) {
    headless_->write_audio_to(audio_file_);
    plat::install_backend(headless_.get());
  } else {
    plat::install_backend(window_.get());
  }
  return std::nullopt;
}

int Run::play() {
  const auto program = [this] {
    if (!pupils_.empty()) first_pupil_run(*opt_, pupils_);
    PROGRAM();
    // A lab's kiosk: the run's end brings the title again for the next
    // pupil, a new session in the record; the teacher's chord in the window
    // or a signal ends it, from inside a wait.
    while (opt_->kiosk) {
      next_kiosk_run(*opt_, pupils_);
      PROGRAM();
    }
  };
#if defined(__cpp_exceptions)
  try {
    program();
  } catch (const plat::RunEnd& end) {
    if (!end.message.empty()) say(end.message);
    return end.code;
  }
#else
  // A run that ends inside a wait closes through the closer and never
  // comes back here (plat::end_run).
  program();
#endif
  return plat::kNormalEnd;
}

int Run::close(int code) {
  // The record first: an exercise still waiting gets its row, the summary
  // follows, and a row that could not be written counts as a failed output.
  record::close();
  if (headless_) headless_->finish();
  files_.close_outputs(trace_file_);
  if (plat::output_failed()) code = plat::kOutputFailed;
  drill::run_ended(code);
  trace::set_sink({});
  if (trace_file_ && !trace_file_->close()) code = plat::kOutputFailed;
  return code;
}

}  // namespace

int run(const std::vector<std::string>& args, const WindowFactory& open_window,
        const StartErrorBox& box) {
  // Past a file-size limit a write fails and is reported like a full disk,
  // instead of the signal ending the run without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  // The same for a pipe whose reader has gone (`--trace /dev/stdout | head`):
  // the write fails, is said once and the run goes on without that output.
  std::signal(SIGPIPE, SIG_IGN);
  plat::reset_output_failures();

  Run r(args, box);
  if (const auto code = r.check()) return *code;
  const SignalsCaught signals_caught(r.headless());
  if (const auto code = r.open(open_window)) return *code;
  plat::set_run_closer([&r](int code) { return r.close(code); });
  int code = r.play();
  plat::set_run_closer({});
  code = r.close(code);
  plat::install_backend(nullptr);
  plat::reset_output_failures();
  return code;
}

}  // namespace app
