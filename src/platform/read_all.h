// SPDX-License-Identifier: GPL-2.0-or-later
// Reading an input to its end with a cap on its size: a file, a pipe or a
// device, where a runaway one (/dev/zero) must not fill the memory.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

enum class ReadAll { Done, TooLarge, Failed };

// Reads `fd` to its end and appends what it gives to `out`, a read cut
// short by a signal tried again. TooLarge as soon as more than `most` bytes
// came; Failed with the read's error left in errno.
ReadAll read_all(int fd, std::size_t most, std::string& out);

// A whole input named `name` ("the key script 'k.txt'") from a file, a pipe
// or a device into `out`: a directory, a failed open or read and an input
// over `most` bytes (`most_text`, "16 MiB") are refused with the line that
// says so in `error`.
bool read_input(const std::string& path, const std::string& name, std::size_t most,
                const char* most_text, std::string& out, std::string& error);

}  // namespace plat
