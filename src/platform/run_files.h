// SPDX-License-Identifier: GPL-2.0-or-later
// The run's file checks. A run names every file it reads (inputs) and
// writes (outputs) in one RunFiles before it opens any output: check()
// refuses an output that is the same file as an input or as another output
// and one that cannot be created, all without touching a file;
// open_outputs() then creates them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/output_file.h"

namespace plat {

class RunFiles {
 public:
  // A file the run reads; no output may be the same file.
  void input(std::string what, std::string path);
  // A file the run writes; `what` names it in messages ("trace file").
  // With `dash_is_stdout`, "-" is the standard output.
  OutputFile& output(std::string what, std::string path,
                     OutputFile::Mode mode = OutputFile::Mode::Truncate, bool needs_seek = false,
                     bool dash_is_stdout = false);
  // A file that its own module opens and writes (the record, appended to):
  // checked with the outputs, opened by its owner once check() has passed.
  // With `makes_folder`, its folder may be missing: make_folders() makes it.
  void external_output(std::string what, std::string path, bool makes_folder = false);
  // The shots directory: after open_outputs() it holds this run's shots
  // alone. Earlier shots (the names is_shot says yes to) are removed; a
  // directory holding anything else is refused.
  using IsShot = std::function<bool(std::string_view file_name)>;
  void shots_dir(std::string path, IsShot is_shot);

  // Every refusal, before any output is opened; changes nothing on disk.
  bool check(std::string& error) const;
  // Makes the missing folders of the outputs that may make theirs, once
  // check() has passed (mkdir -p, under the umask).
  bool make_folders(std::string& error) const;
  // Creates the shots directory (clearing earlier shots) and opens the files.
  bool open_outputs(std::string& error);
  // Closes every output but `last` (the trace, whose last line says how the
  // run ended); false if any of them failed.
  bool close_outputs(const OutputFile* last = nullptr);

 private:
  struct Input {
    std::string what, path;
  };
  std::vector<Input> inputs_;
  std::vector<std::unique_ptr<OutputFile>> outputs_;
  std::vector<std::unique_ptr<OutputFile>> externals_;  // never opened here
  std::vector<const OutputFile*> make_folder_;          // whose folder may be made
  std::string shots_dir_;
  IsShot is_shot_;
};

// Why `dir` cannot serve as a directory open to `mode` (access(2)'s R_OK,
// W_OK, X_OK): ENOTDIR, or the errno of stat or access; 0 if it can.
int dir_unusable(const std::string& dir, int mode);

}  // namespace plat
