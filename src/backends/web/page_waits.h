// SPDX-License-Identifier: GPL-2.0-or-later
// What the program's coming key wait takes, as the page hears it
// (page_waiting_for): the page's tap and Tab go by it. The page's
// JavaScript gets the same values from this file: the build writes them
// into modules/waits.js (page/waits.cmake reads the lines below, one
// `kName = value,` each).
#pragma once

namespace backends::web {

enum class PageWait : int {
  kChoice = 0,  // a key the program chooses by (a menu, an answer)
  kAnyKey = 1,  // any key to go on: a tap on the picture gives one
  kVoice = 2,   // the keys of a playing voice, Tab among them
};

}  // namespace backends::web
