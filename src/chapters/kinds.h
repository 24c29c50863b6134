// SPDX-License-Identifier: GPL-2.0-or-later
// What each generator asks, as a short Hebrew name a teacher reads: the
// record's kind column and the class report use it.
#pragma once

#include <string_view>

namespace chapters {

// The kind of exercise the generator named `generator` (its dispatch name,
// "QZ4") poses: UTF-8 Hebrew in logical order, made from the words of its
// own screen, the same for every exercise it draws. Empty for a name that
// is no generator's.
std::string_view kind_name(std::string_view generator);

}  // namespace chapters
