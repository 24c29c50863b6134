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

// The whole program: parses args, sets the backend up, runs, and returns the
// exit code. Without a window factory only --headless runs.
int run(const std::vector<std::string>& args, const WindowFactory& open_window);

}  // namespace app
