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
  const std::string name = "the key script " + plat::shown(path);
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = "cannot read " + name + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      ::close(fd);
      error = "cannot read " + name + ": " + std::strerror(EISDIR);
      return false;
    }
    if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kMaxKeyScriptBytes)
      out.reserve(static_cast<std::size_t>(st.st_size));
  }
  out.clear();
  const plat::ReadAll got = plat::read_all(fd, kMaxKeyScriptBytes, out);
  const int err = errno;
  ::close(fd);
  if (got == plat::ReadAll::Failed) {
    error = "cannot read " + name + ": " + std::strerror(err);
    return false;
  }
  if (got == plat::ReadAll::TooLarge) {
    error = name + " is larger than 16 MiB";
    return false;
  }
  return true;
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
  return 0;
}

// The kiosk's next run: the record closed with its session whole, the drill
// as at start-up, the record opened again for the next session. False when
// the record lost a row or cannot be opened again (said on stderr; the
// drill goes on without it).
bool next_kiosk_run(Options& o, const std::vector<std::string>& pupils) {
  bool ok = record::close();
  reset_drill();
  if (!pupils.empty()) o.pupil = choose_pupil(pupils);
  std::string error;
  if (!o.record_file.empty() && !record::open(o.record_file, o.pupil, error)) {
    say(error + "; the next sessions are not recorded");
    ok = false;
  }
  return ok;
}

// The first run's pupil, from the picker: the record, opened at start-up
// before anyone chose, is opened again under the name (it has no row yet).
bool first_pupil_run(Options& o, const std::vector<std::string>& pupils) {
  o.pupil = choose_pupil(pupils);
  if (o.record_file.empty()) return true;
  bool ok = record::close();
  std::string error;
  if (!record::open(o.record_file, o.pupil, error)) {
    say(error + "; the sessions are not recorded");
    ok = false;
  }
  return ok;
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

  std::string error;
  OptionsProblem problem;
  auto opt = load_options(
      args, [](const char* name) -> const char* { return std::getenv(name); }, error, problem);
  // A window run that cannot start says why on the desktop too: a pupil
  // started it from a menu, and nobody reads its stderr.
  const bool window_run =
      box &&
      (opt ? !opt->headless : std::find(args.begin(), args.end(), "--headless") == args.end());
  auto cannot_start = [&](StartProblem what, const std::string& path) {
    say(error);
    if (what == StartProblem::Option) std::fputs(usage().c_str(), stderr);
    if (window_run) box(start_title(), start_message(what, path, problem.line));
    return 2;
  };
  if (!opt) {
    if (problem.file.empty()) return cannot_start(StartProblem::Option, "");
    return cannot_start(StartProblem::Setting, problem.file);
  }
  if (opt->help) {
    return print(usage() + help_text(), "help text");
  }
  if (opt->version) return print("geodrill " GEODRILL_VERSION "\n", "version");

  // Every input is read and every option checked before an output is opened:
  // a run that cannot start leaves every file as it was.
  reset_all();
  graph::set_detected_display(opt->display);
  if (!configure_card(*opt, error)) return cannot_start(StartProblem::Option, "");
  if (!opt->voices_dir.empty() && !check_voices_dir(opt->voices_dir, error))
    return cannot_start(StartProblem::File, "");
  const std::vector<std::string> dirs = voice_dirs(*opt);
  dosfile::set_search_dirs(dirs);

  plat::RunFiles files;
  // The voice files matter only as inputs that no output may overwrite.
  if (!opt->trace_file.empty() || !opt->audio_out.empty() || !opt->shots_dir.empty() ||
      !opt->record_file.empty())
    add_voice_inputs(dirs, files);
  std::string keys;
  if (opt->keys) keys = *opt->keys;
  if (opt->keys_file) {
    if (!read_key_script(*opt->keys_file, keys, error)) return cannot_start(StartProblem::File, "");
    files.input("key script", *opt->keys_file);
  }
  std::vector<std::string> pupils;
  if (!opt->pupils.empty()) {
    if (!load_pupils(opt->pupils, pupils, error)) return cannot_start(StartProblem::File, "");
    if (opt->pupils[0] == '@') files.input("names file", opt->pupils.substr(1));
  }
  plat::OutputFile* trace_file = opt->trace_file.empty()
                                     ? nullptr
                                     : &files.output("trace file", opt->trace_file,
                                                     plat::OutputFile::Mode::Truncate, false, true);
  plat::OutputFile* audio_file =
      opt->audio_out.empty()
          ? nullptr
          : &files.output("audio file", opt->audio_out, plat::OutputFile::Mode::Truncate, true);
  if (!opt->shots_dir.empty())
    files.shots_dir(opt->shots_dir,
                    [](std::string_view name) { return backends::headless::is_shot_name(name); });
  // A settings file names one record for every account, and a teacher one
  // for a new class (`--record ~/records/class.csv`): its folder may not be
  // there yet, and is made when the run starts.
  if (!opt->record_file.empty()) files.external_output("record file", opt->record_file, true);
  if (!files.check(error)) {
    const bool record = error.find("the record file") != std::string::npos;
    return cannot_start(record ? StartProblem::Record : StartProblem::File, opt->record_file);
  }

  // The headless backend parses the key script and opens nothing.
  std::unique_ptr<plat::Backend> window;
  std::unique_ptr<backends::headless::HeadlessBackend> headless;
  if (opt->headless) {
    backends::headless::Options h;
    h.seed = opt->seed;
    h.max_virtual_s = opt->max_virtual_s;
    h.shots_dir = opt->shots_dir;
    h.keys = std::move(keys);
    headless = backends::headless::HeadlessBackend::create(std::move(h), error);
    if (!headless) {
      say(error);
      return 2;
    }
  }

  // From here on a signal ends a headless run at its next wait, with every
  // output whole (the window hears them through SDL, as a closed window).
  struct SignalsCaught {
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
  } signals_caught(headless != nullptr);

  // The record opens before any screen, so that a file it cannot write stops
  // the run at once; every way out from here closes it.
  if (!opt->record_file.empty() &&
      (!files.make_folders(error) || !record::open(opt->record_file, opt->pupil, error)))
    return cannot_start(StartProblem::Record, opt->record_file);
  struct RecordCloser {
    RecordCloser() = default;
    RecordCloser(const RecordCloser&) = delete;
    RecordCloser& operator=(const RecordCloser&) = delete;
    RecordCloser(RecordCloser&&) = delete;
    RecordCloser& operator=(RecordCloser&&) = delete;
    ~RecordCloser() { record::close(); }
  } record_closer;

  // The window before the other outputs: a run without a display empties no
  // trace.
  if (!opt->headless) {
    if (open_window) window = open_window(*opt, error);
    if (!window) {
      if (!open_window) error = "this build has no window backend";
      say(error + "; try --headless");
      return 1;
    }
  }

  if (!files.open_outputs(error)) return cannot_start(StartProblem::File, "");
  if (trace_file) {
    trace::set_sink([trace_file](const std::string& line) {
      trace_file->write(line);
      trace_file->write("\n");
    });
    trace::set_tones(opt->trace_tones);
  }
  // Without --trace the sink stays as reset_all left it, or as the backend
  // set it (the page writes its trace on the browser's console).
  if (headless) {
    headless->write_audio_to(audio_file);
    plat::install_backend(headless.get());
  } else {
    plat::install_backend(window.get());
  }

  // A kiosk's session whose record could not be started (next_kiosk_run).
  bool record_failed = false;
  // The end of every run: the outputs closed, the trace last, its last line
  // the code the run ends with.
  auto close_outputs = [&](int code) {
    // A record row that could not be written makes the run's end a failed
    // output, however the run ended.
    if (!record::close() || record_failed) code = plat::kOutputFailed;
    if (headless) headless->finish();
    files.close_outputs(trace_file);
    if (plat::output_failed()) code = plat::kOutputFailed;
    drill::run_ended(code);
    trace::set_sink({});
    if (trace_file && !trace_file->close()) code = plat::kOutputFailed;
    return code;
  };
  plat::set_run_closer(close_outputs);

  int code = 0;
  auto run_program = [&] {
    if (!pupils.empty()) record_failed |= !first_pupil_run(*opt, pupils);
    PROGRAM();
    // A lab's kiosk: the run's end brings the title again for the next
    // pupil, a new session in the record; the teacher's chord in the window
    // or a signal ends it, from inside a wait.
    while (opt->kiosk) {
      record_failed |= !next_kiosk_run(*opt, pupils);
      PROGRAM();
    }
  };
#if defined(__cpp_exceptions)
  try {
    run_program();
  } catch (const plat::RunEnd& end) {
    code = end.code;
    if (!end.message.empty()) say(end.message);
  }
#else
  // A run that ends inside a wait closes through the closer and never
  // comes back here (plat::end_run).
  run_program();
#endif
  plat::set_run_closer({});
  code = close_outputs(code);
  plat::install_backend(nullptr);
  plat::reset_output_failures();
  return code;
}

}  // namespace app
