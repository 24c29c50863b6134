// SPDX-License-Identifier: GPL-2.0-or-later
// Where the desktop's display is, as the window and the start-up box ask.
#pragma once

namespace backends::sdl {

// Set and not empty: `DISPLAY= geodrill` names no display either.
bool env_set(const char* name);

// Is an X server listening where DISPLAY points? A display on another host
// is taken to be there; a local one (":0", "unix:0.1") by its socket.
bool x_server_socket_there();

// The longest that the window and the box ask an X server again while it
// resets (it refuses or cuts off whoever connects when its last client has
// gone: Xvfb does, so does a login screen's), asking after 10, 20, 40 ms
// and so on: a second and a bit in all.
constexpr int kResetWaitLastMs = 640;

}  // namespace backends::sdl
