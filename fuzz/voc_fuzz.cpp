// SPDX-License-Identifier: GPL-2.0-or-later
// Feeds any bytes to the voice decoder and the player. The whole input is the
// file; its length picks how the repeats are broken out of. Output is capped
// so an endless repeat ends here, as the caller's clock ends it in a run.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "check.h"
#include "soundcard/private/voc.h"

namespace {

using fuzz::check;

constexpr std::size_t kSampleCap = 1 << 21;

void run_decoder(const std::uint8_t* data, std::size_t size) {
  voc::MemorySource src(data, size);
  voc::Decoder dec(src);
  if (dec.open() != 0) {
    check(dec.finished() && dec.error() != 0);
    return;
  }
  std::int16_t buf[333];
  std::size_t total = 0;
  unsigned reads = 0;
  const std::size_t want = 1 + size % 333;
  while (total < kSampleCap) {
    int rate = 0;
    std::size_t k = dec.read(buf, want, rate);
    if (k == 0) {
      check(dec.finished());
      int again = 0;
      check(dec.read(buf, want, again) == 0);
      return;
    }
    check(k <= want);
    check(rate >= voc::kMinRate && rate <= voc::kMaxRate);
    total += k;
    if (++reads % 32 == 0 && (size & 1)) dec.break_loop((size & 2) != 0);
  }
}

void run_player(const std::uint8_t* data, std::size_t size) {
  std::atomic<std::uint16_t> status{1};
  voc::Player player(std::make_unique<voc::MemorySource>(data, size), (size & 4) ? 8000 : 44100,
                     &status);
  if (player.start() != 0) return;
  std::int16_t out[512];
  std::size_t total = 0;
  unsigned pulls = 0;
  while (total < kSampleCap) {
    std::size_t got = player.pull(out, 512);
    total += got;
    if (got < 512) {
      check(player.ended() && status.load() == 0);
      return;
    }
    ++pulls;
    if (pulls % 8 == 0) player.break_loop(pulls % 16 == 0);
    if (pulls == 3) player.pause();
    if (pulls == 5) player.resume();
  }
  player.stop();
  check(player.pull(out, 512) == 0 && status.load() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run_decoder(data, size);
  run_player(data, size);
  return 0;
}
