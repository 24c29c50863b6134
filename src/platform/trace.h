// SPDX-License-Identifier: GPL-2.0-or-later
// The headless trace: one JSON object a line for what the program does.
// Without a sink installed every call is a no-op (a window run).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace trace {

using Sink = std::function<void(const std::string& json_line)>;
void set_sink(Sink sink);  // empty Sink: no trace
bool enabled();
void set_tones(bool on);  // tone events only when asked for

void clear();
void text(int x, int y, std::string_view stored, int color, int size, int hjust, int vjust);
void exercise(int chapter, std::string_view generator, std::int32_t ans, std::string_view stans);
void verdict(std::string_view typed, bool right);
void key(int code);
void delay(int ms);
void voice(std::string_view file);
void console(std::string_view line);
void tone(int hz);
void exit(int code);

// The running exercise's expected answer, for the key script's <ans>.
std::int32_t current_answer();

// JSON string body escaping (without the quotes).
std::string json_escape(std::string_view utf8);

}  // namespace trace
