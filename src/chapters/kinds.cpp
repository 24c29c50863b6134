// SPDX-License-Identifier: GPL-2.0-or-later
#include "chapters/kinds.h"

#include "chapters/chapters.h"

namespace chapters {

namespace {

struct Kind {
  std::string_view generator;
  std::string_view name;
};

#define GEODRILL_KIND(generator, kind) {#generator, kind},
#define GEODRILL_KINDS_OF(list) list(GEODRILL_KIND)
constexpr Kind kKinds[] = {GEODRILL_CHAPTERS(GEODRILL_KINDS_OF)};
#undef GEODRILL_KINDS_OF
#undef GEODRILL_KIND

// A generator in two chapters (the clock) is named one kind in both.
constexpr bool one_kind_each() {
  for (const Kind& a : kKinds)
    for (const Kind& b : kKinds)
      if (a.generator == b.generator && a.name != b.name) return false;
  return true;
}
static_assert(one_kind_each());

}  // namespace

std::string_view kind_name(std::string_view generator) {
  for (const Kind& k : kKinds)
    if (k.generator == generator) return k.name;
  return {};
}

}  // namespace chapters
