// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/signals.h"

#include <csignal>

#include "platform/reset.h"

namespace plat {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile std::sig_atomic_t g_signalled = 0;
struct sigaction g_before[3];
bool g_caught[3] = {};

void reset() {
  g_signalled = 0;
}
const ResetHook reset_hook(Layer::Platform, &reset);

extern "C" void on_end_signal(int sig) {
  if (g_signalled) {
    // Asked twice: the run does not end by itself (a write that blocks), so
    // the signal has its own way.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  g_signalled = 1;
}

}  // namespace

void catch_end_signals() {
  g_signalled = 0;
  for (int i = 0; i < 3; ++i) {
    struct sigaction sa {};
    sa.sa_handler = &on_end_signal;
    sigemptyset(&sa.sa_mask);
    // Reads and writes go on; the run looks at the flag at its next wait.
    sa.sa_flags = SA_RESTART;
    g_caught[i] = false;
    if (sigaction(kEndSignals[i], nullptr, &g_before[i]) != 0) continue;
    if (g_before[i].sa_handler == SIG_IGN) continue;  // nohup, a background job
    g_caught[i] = sigaction(kEndSignals[i], &sa, nullptr) == 0;
  }
}

void release_end_signals() {
  for (int i = 0; i < 3; ++i) {
    if (g_caught[i]) sigaction(kEndSignals[i], &g_before[i], nullptr);
    g_caught[i] = false;
  }
}

bool end_signalled() {
  return g_signalled != 0;
}

}  // namespace plat
