// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/run_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/shown.h"

namespace plat {

namespace fs = std::filesystem;

namespace {

std::string reason(int errnum) {
  return std::strerror(errnum);
}

std::string cannot_write(std::string_view what, std::string_view path, const std::string& why) {
  return "cannot write the " + std::string(what) + " " + shown(path) + ": " + why;
}

// What a path names, for telling whether two paths are one file.
struct FileId {
  bool exists = false;
  struct stat st {};
  std::string canonical;
};

// The standard output, as the file it is.
FileId identify_stdout() {
  FileId id;
  id.exists = ::fstat(STDOUT_FILENO, &id.st) == 0;
  id.canonical = "/proc/self/fd/1";
  return id;
}

FileId identify(const std::string& path) {
  FileId id;
  id.exists = ::stat(path.c_str(), &id.st) == 0;
  std::error_code ec;
  fs::path abs = fs::absolute(path, ec);
  if (ec) abs = path;
  fs::path canon = fs::weakly_canonical(abs, ec);
  id.canonical = (ec ? abs : canon).lexically_normal().string();
  return id;
}

// One file that a write would destroy: regular files and directories. Two
// outputs on /dev/null, or on one terminal, harm nothing.
bool same_file(const FileId& a, const FileId& b) {
  if (a.exists != b.exists) return false;
  if (!a.exists) return a.canonical == b.canonical;
  auto destroyable = [](const struct stat& s) { return S_ISREG(s.st_mode) || S_ISDIR(s.st_mode); };
  return destroyable(a.st) && destroyable(b.st) && a.st.st_dev == b.st.st_dev &&
         a.st.st_ino == b.st.st_ino;
}

bool inside(const std::string& dir, const std::string& path) {
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 &&
         (dir.back() == '/' || path[dir.size()] == '/');
}

// Can a file be created at (or opened for writing at) path, in a folder
// that is there or, with makes_folder, can be made? Opens nothing.
bool can_create(const OutputFile& out, bool makes_folder, std::string& error) {
  struct stat st {};
  const std::string& path = out.path();
  if (out.is_stdout()) {
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
      error = cannot_write(out.what(), out.label(), reason(flags < 0 ? errno : EBADF));
      return false;
    }
    return true;
  }
  if (path.empty()) {
    error = "the " + out.what() + " needs a name";
    return false;
  }
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = cannot_write(out.what(), path, reason(EISDIR));
      return false;
    }
    if (out.needs_seek() && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
      error = cannot_write(out.what(), path,
                           "it is a pipe, and the header is filled in when the run ends");
      return false;
    }
    if (::access(path.c_str(), W_OK) != 0) {
      error = cannot_write(out.what(), path, reason(errno));
      return false;
    }
    return true;
  }
  if (errno != ENOENT) {
    error = cannot_write(out.what(), path, reason(errno));
    return false;
  }
  // A file appended to is made only where there is none: not through a
  // link to nothing.
  if (std::string target; out.mode() == OutputFile::Mode::Append && dangling_link(path, target)) {
    error = cannot_write(out.what(), path, open_failure(path, ENOENT));
    return false;
  }
  std::string parent = fs::path(path).parent_path().string();
  if (parent.empty()) parent = ".";
  if (makes_folder) {
    // The nearest folder that is there makes the rest.
    fs::path p = fs::absolute(parent);
    while (p.has_parent_path() && p != p.root_path() && ::lstat(p.c_str(), &st) != 0 &&
           errno == ENOENT)
      p = p.parent_path();
    parent = p.string();
  }
  if (const int err = dir_unusable(parent, W_OK | X_OK); err != 0) {
    error = cannot_write(out.what(), path, reason(err));
    return false;
  }
  return true;
}

// The shots directory: existing and holding nothing but shots, or creatable.
bool check_shots_dir(const std::string& dir, const RunFiles::IsShot& is_shot, std::string& error) {
  const std::string what = "the shots directory " + shown(dir);
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) {
      error = what + " is not a directory";
      return false;
    }
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
      error = "cannot write into " + what + ": " + reason(errno);
      return false;
    }
    DIR* d = ::opendir(dir.c_str());
    if (!d) {
      error = "cannot read " + what + ": " + reason(errno);
      return false;
    }
    std::string other;
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat es {};
      const bool regular = ::lstat((fs::path(dir) / name).c_str(), &es) == 0 && S_ISREG(es.st_mode);
      if (!regular || !is_shot(name)) {
        other = name;
        break;
      }
    }
    ::closedir(d);
    if (!other.empty()) {
      error = what + " holds other files than shots (" + shown(other) +
              "); give an empty or a new directory";
      return false;
    }
    return true;
  }
  // Made at the start of the run: the nearest existing parent must take it.
  fs::path p = fs::absolute(dir);
  while (p.has_parent_path() && p != p.root_path() && ::stat(p.c_str(), &st) != 0)
    p = p.parent_path();
  // What access() says is the cause: a read-only file system is no
  // missing permission.
  if (const int err = dir_unusable(p.string(), W_OK | X_OK); err != 0) {
    error = "cannot make " + what + ": " + reason(err);
    return false;
  }
  return true;
}

}  // namespace

void RunFiles::input(std::string what, std::string path) {
  inputs_.push_back({std::move(what), std::move(path)});
}

OutputFile& RunFiles::output(std::string what, std::string path, OutputFile::Mode mode,
                             bool needs_seek, bool dash_is_stdout) {
  outputs_.push_back(std::make_unique<OutputFile>(std::move(what), std::move(path), mode,
                                                  needs_seek, dash_is_stdout));
  return *outputs_.back();
}

void RunFiles::external_output(std::string what, std::string path, bool makes_folder) {
  externals_.push_back(std::make_unique<OutputFile>(std::move(what), std::move(path),
                                                    OutputFile::Mode::Append, false));
  if (makes_folder) make_folder_.push_back(externals_.back().get());
}

void RunFiles::shots_dir(std::string path, IsShot is_shot) {
  shots_dir_ = std::move(path);
  is_shot_ = std::move(is_shot);
}

bool RunFiles::check(std::string& error) const {
  std::vector<const OutputFile*> all;
  for (const auto& o : outputs_) all.push_back(o.get());
  for (const auto& o : externals_) all.push_back(o.get());
  std::vector<FileId> out_ids;
  out_ids.reserve(all.size());
  for (const OutputFile* o : all)
    out_ids.push_back(o->is_stdout() ? identify_stdout() : identify(o->path()));
  const FileId shots = shots_dir_.empty() ? FileId{} : identify(shots_dir_);

  for (std::size_t i = 0; i < all.size(); ++i) {
    const OutputFile& o = *all[i];
    const std::string name = "the " + o.what() + " " + shown(o.label());
    for (const auto& in : inputs_) {
      if (same_file(out_ids[i], identify(in.path))) {
        error = name + " is the " + in.what + " " + shown(in.path) +
                ": an output must not overwrite what the run reads";
        return false;
      }
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (same_file(out_ids[i], out_ids[j])) {
        error = name + " is also the " + all[j]->what() + " " + shown(all[j]->label()) +
                ": each output needs a file of its own";
        return false;
      }
    }
    if (!shots_dir_.empty() &&
        (same_file(out_ids[i], shots) || inside(shots.canonical, out_ids[i].canonical))) {
      error = name + " is inside the shots directory " + shown(shots_dir_) +
              ", which holds the shots alone";
      return false;
    }
  }
  if (!shots_dir_.empty()) {
    for (const auto& in : inputs_) {
      const FileId id = identify(in.path);
      if (same_file(id, shots) || inside(shots.canonical, id.canonical)) {
        error = "the " + in.what + " " + shown(in.path) + " is inside the shots directory " +
                shown(shots_dir_) + ", whose earlier shots are removed";
        return false;
      }
    }
  }
  for (const OutputFile* o : all) {
    const bool makes_folder =
        std::find(make_folder_.begin(), make_folder_.end(), o) != make_folder_.end();
    if (!can_create(*o, makes_folder, error)) return false;
  }
  return shots_dir_.empty() || check_shots_dir(shots_dir_, is_shot_, error);
}

bool RunFiles::make_folders(std::string& error) const {
  for (const OutputFile* o : make_folder_) {
    const fs::path dir = fs::path(o->path()).parent_path();
    std::error_code ec;
    if (dir.empty() || fs::is_directory(dir, ec)) continue;
    fs::create_directories(dir, ec);
    if (ec) {
      error = "cannot make the folder of the " + o->what() + " " + shown(o->path()) + ": " +
              ec.message();
      return false;
    }
  }
  return true;
}

bool RunFiles::open_outputs(std::string& error) {
  if (!shots_dir_.empty()) {
    std::error_code ec;
    fs::create_directories(shots_dir_, ec);
    if (ec) {
      error = "cannot make the shots directory " + shown(shots_dir_) + ": " + ec.message();
      return false;
    }
    for (const auto& e : fs::directory_iterator(shots_dir_, ec)) {
      const std::string name = e.path().filename().string();
      if (!is_shot_(name)) continue;
      if (!fs::remove(e.path(), ec) && ec) break;
    }
    if (ec) {
      error = "cannot clear the earlier shots from " + shown(shots_dir_) + ": " + ec.message();
      return false;
    }
  }
  for (const auto& o : outputs_)
    if (!o->open(error)) return false;
  return true;
}

bool RunFiles::close_outputs(const OutputFile* last) {
  bool ok = true;
  for (const auto& o : outputs_)
    if (o.get() != last) ok &= o->close();
  return ok;
}

int dir_unusable(const std::string& dir, int mode) {
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  return ::access(dir.c_str(), mode) == 0 ? 0 : errno;
}

}  // namespace plat
