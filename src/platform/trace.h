// SPDX-License-Identifier: GPL-2.0-or-later
// The trace: one JSON object a line for what the program does. A pure
// writer: without a sink installed every call is a no-op (a window run).
// With one, it also writes the drill's events (platform/drill_events.h) as
// its "exercise", "verdict" and "exit" lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace trace {

using Sink = std::function<void(const std::string& json_line)>;
void set_sink(Sink sink);  // empty Sink: no trace, and the drill's events unheard
bool enabled();
void set_tones(bool on);  // tone events only when asked for

void clear();
void text(int x, int y, std::string_view stored, int color, int size, int hjust, int vjust);
void key(int code);
void delay(int ms);
void voice(std::string_view file);
void console(std::string_view line);
void tone(int hz);

// JSON string body escaping (without the quotes).
std::string json_escape(std::string_view utf8);

}  // namespace trace
