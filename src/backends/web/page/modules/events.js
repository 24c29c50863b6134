// SPDX-License-Identifier: GPL-2.0-or-later
// The drill's events (page_events.cpp): each one, as a plain object, to
// every listener of page.onDrillEvent in turn. The program builds them
// only while someone listens.
import { page } from './page.js';

page.hearsDrill = () => page.onDrillEvent.length > 0;

// A listener that throws is said on the console; the program and the
// listeners after it go on.
page.drillEvent = function (json) {
  const event = JSON.parse(json);
  for (const listener of page.onDrillEvent.slice()) {
    try {
      listener(event);
    } catch (e) {
      console.error('geodrill: the page failed on the drill event ' + event.type + ': ' + e);
    }
  }
};
