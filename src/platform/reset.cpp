// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/reset.h"

#include <algorithm>
#include <vector>

namespace plat {

namespace {

struct Entry {
  Layer layer;
  void (*reset)();
};

// Filled while the program's statics are constructed, before main.
std::vector<Entry>& registry() {
  static std::vector<Entry> entries;
  return entries;
}

}  // namespace

ResetHook::ResetHook(Layer layer, void (*reset)()) {
  registry().push_back({layer, reset});
}

void reset_modules_above(Layer below) {
  std::vector<Entry> order = registry();
  std::stable_sort(order.begin(), order.end(),
                   [](const Entry& a, const Entry& b) { return a.layer > b.layer; });
  for (const Entry& e : order)
    if (e.layer > below) e.reset();
}

void reset_modules() {
  reset_modules_above(Layer::Platform);
  for (const Entry& e : registry())
    if (e.layer == Layer::Platform) e.reset();
}

}  // namespace plat
