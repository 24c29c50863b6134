// SPDX-License-Identifier: GPL-2.0-or-later
// The drill's events handed to the page: each one as a plain object to
// the listeners of Module.page.onDrillEvent, when there are any (the
// learning platform's bridge in page/scorm.js is one).
#pragma once

#include <string_view>

namespace backends::web {

// A short name of what an exercise's generator asks ("QZ4" -> its kind),
// empty when unknown; the page's objects carry it as `kind`.
using KindName = std::string_view (*)(std::string_view generator);

// Starts handing the drill's events to the page, for the rest of the
// program; kind_name may be nullptr (every kind empty).
void hand_events_to_page(KindName kind_name);

}  // namespace backends::web
