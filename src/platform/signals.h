// SPDX-License-Identifier: GPL-2.0-or-later
// SIGTERM, SIGINT and SIGHUP in a run that has no window to close: the run
// ends at its next wait, as a closed window ends it, with its outputs whole.
#pragma once

namespace plat {

// Catches the three signals (each one that is not ignored already, as under
// nohup): the first asks the run to end; a second ends the process as the
// signal would.
void catch_end_signals();
// The signals as they were before catch_end_signals().
void release_end_signals();
// Has one of them come since catch_end_signals()?
bool end_signalled();

}  // namespace plat
