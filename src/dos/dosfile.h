// SPDX-License-Identifier: GPL-2.0-or-later
// DOS file handles, as the voice player uses them: open a file read-only for
// a 16-bit handle, read it (the voice driver does, while a voice plays), close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dosfile {

// DOS error numbers the emulation gives.
constexpr int kFileNotFound = 2;
constexpr int kPathNotFound = 3;
constexpr int kTooManyOpenFiles = 4;
constexpr int kAccessDenied = 5;
constexpr int kInvalidHandle = 6;

// Opens read-only. The name ends at its first NUL byte, as DOS reads it. A
// bare file name is looked up in each search directory in order, the exact
// name first, then one that differs only in letter case; a name with a
// directory part is opened as given. Returns the handle, or 0 with error set
// (and the DOS error number in dos_error when asked for).
std::uint16_t open_read(std::string_view name, bool& error, int* dos_error = nullptr);
// Closes the handle; an unknown handle is ignored, as the program ignores it.
void close(std::uint16_t handle);

// For the voice driver, from any thread: the file's size, and a read at an
// offset (count read, or -1 with the DOS error number).
bool size(std::uint16_t handle, std::uint64_t& bytes);
long read_at(std::uint16_t handle, std::uint64_t off, void* buf, std::size_t n, int& dos_error);

// Where bare names are looked up; "" or "." is the current directory.
void set_search_dirs(std::vector<std::string> dirs);
// Closes every handle and looks in the current directory only (a fresh run).
void reset();

}  // namespace dosfile
