// SPDX-License-Identifier: GPL-2.0-or-later
// A grade as the score table shows it, the one formula the score table, the
// record, the class report and the page's learning-platform score use.
#pragma once

#include <cstdint>

namespace grade {

// Right answers in percent of those asked, cut to a whole number (formed
// wide: a 16-bit product would wrap from 328 right answers on); 0 when
// nothing was asked.
constexpr std::int32_t of(std::int64_t asked, std::int64_t right) {
  return asked > 0 ? static_cast<std::int32_t>(100 * right / asked) : 0;
}

}  // namespace grade
