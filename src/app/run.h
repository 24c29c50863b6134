// SPDX-License-Identifier: GPL-2.0-or-later
// Starting and ending a run from the command line.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "platform/backend.h"

namespace app {

// Opens the window backend; nullptr and a one-line cause when it cannot.
using WindowFactory =
    std::function<std::unique_ptr<plat::Backend>(const Options&, std::string& error)>;

// Shows the reason a window run cannot start in a message box on the
// desktop (title and text in Hebrew, logical order, lines split by '\n');
// shows nothing where there is no display. A box that nobody may be able to
// close (a running kiosk holds the keyboard and the pointer) closes itself
// after close_after_s seconds; 0: when it is closed.
using StartErrorBox =
    std::function<void(const std::string& title, const std::string& text, int close_after_s)>;

// The whole program: parses args (over the settings files), sets the backend
// up, runs, and returns the exit code. Without a window factory only
// --headless runs.
int run(const std::vector<std::string>& args, const WindowFactory& open_window,
        const StartErrorBox& box = {});

}  // namespace app
