// SPDX-License-Identifier: GPL-2.0-or-later
// Start values for every module that keeps state, so that a second run in the
// same process (the tests, one after another) starts as the first did.
//
// A module with variables of its own registers its reset in its source:
//
//   const plat::ResetHook reset_hook(plat::Layer::Screen, &screen::reset);
//
// and app::reset_all runs them all; there is no list to keep. The test
// module_resets fails when a source with variables registers none.
#pragma once

namespace plat {

// The layer a module lies in. Resets run from the top down, so a module is
// put back before what it stands on (the voice player before the files it
// reads).
enum class Layer { Platform, Dos, Soundcard, Sound, Screen, Quiz, Chapters, App };

class ResetHook {
 public:
  ResetHook(Layer layer, void (*reset)());
};

// Runs every registered reset, upper layers first.
void reset_modules();
// Runs the resets of the layers above `below` only, upper first: the drill
// starts again on the platform as it stands.
void reset_modules_above(Layer below);

}  // namespace plat
