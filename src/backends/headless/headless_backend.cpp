// SPDX-License-Identifier: GPL-2.0-or-later
#include "backends/headless/headless_backend.h"

#include <algorithm>
#include <cerrno>

#include "backends/headless/png.h"
#include "backends/headless/shot_name.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "platform/exit_code.h"
#include "platform/signals.h"

namespace backends::headless {

namespace {

void put16(std::string& h, std::uint16_t v) {
  h += static_cast<char>(v & 0xFF);
  h += static_cast<char>(v >> 8);
}
void put32(std::string& h, std::uint32_t v) {
  put16(h, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(h, static_cast<std::uint16_t>(v >> 16));
}

std::string wav_header(std::uint32_t samples) {
  std::string h = "RIFF";
  put32(h, 36 + samples * 2);
  h += "WAVEfmt ";
  put32(h, 16);
  put16(h, 1);  // PCM
  put16(h, 1);  // mono
  put32(h, HeadlessBackend::kRate);
  put32(h, HeadlessBackend::kRate * 2);
  put16(h, 2);
  put16(h, 16);
  h += "data";
  put32(h, samples * 2);
  return h;
}

}  // namespace

HeadlessBackend::HeadlessBackend(const Options& opt) : opt_(opt) {
  drill::subscribe(posed_);
}

std::unique_ptr<HeadlessBackend> HeadlessBackend::create(Options opt, std::string& error) {
  KeyScript script;
  // The script's text is held once, by the script.
  if (!script.load(std::move(opt.keys), error)) return nullptr;
  opt.keys = {};
  std::unique_ptr<HeadlessBackend> b(new HeadlessBackend(opt));
  b->script_ = std::move(script);
  return b;
}

void HeadlessBackend::write_audio_to(plat::OutputFile* wav) {
  wav_ = wav;
  if (wav_) wav_->write(wav_header(0));
}

HeadlessBackend::~HeadlessBackend() {
  drill::unsubscribe(posed_);
  finish();
}

std::uint64_t HeadlessBackend::sample_at(std::int64_t t_us) const {
  return static_cast<std::uint64_t>(t_us) * kRate / 1'000'000;
}

// SIGTERM, SIGINT or SIGHUP: the run ends here, as a closed window ends the
// window's, and its outputs are closed whole on the way out.
void HeadlessBackend::end_if_signalled() {
  if (plat::end_signalled()) plat::end_run(plat::kNormalEnd, "");
}

void HeadlessBackend::advance_to(std::int64_t t_us) {
  end_if_signalled();
  if (t_us <= now_us_) return;
  const auto limit = static_cast<std::int64_t>(opt_.max_virtual_s * 1e6);
  if (t_us > limit) {
    now_us_ = limit;
    plat::end_run(plat::kTimeLimit, "virtual time limit");
  }
  now_us_ = t_us;
  // The mixer runs along with the clock, so a voice ends when its time is up.
  const std::uint64_t target = sample_at(now_us_);
  if (!wav_) {
    // Nobody hears it: the timeline moves on without mixing a sample.
    const std::uint64_t pos = mixer_.position();
    if (pos < target) mixer_.render(nullptr, static_cast<std::size_t>(target - pos));
    return;
  }
  std::int16_t buf[4096];
  for (std::uint64_t pos = mixer_.position(); pos < target; pos = mixer_.position()) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(target - pos, 4096));
    mixer_.render(buf, n);
    wav_->write(buf, sizeof(std::int16_t) * n);  // little-endian hosts
    wav_samples_ += n;
  }
}

std::int64_t HeadlessBackend::due_us(const ScriptKey& k) const {
  return k.at_ms ? last_read_us_ + static_cast<std::int64_t>(*k.at_ms) * 1000 : -1;
}

void HeadlessBackend::take_shot() {
  if (opt_.shots_dir.empty() || shots_failed_) return;
  ++shots_;
  const std::string path = opt_.shots_dir + "/" + shot_name(shots_);
  // The framebuffer's own values as palette indices, with the colours they
  // show (index 0 the background): a 16-colour palette unless a value lies
  // above it.
  const auto& fb = graph::framebuffer();
  std::uint32_t lut[256];
  graph::display_lut(lut);
  std::size_t colors = 16;
  for (std::uint8_t p : fb.pixels) colors = std::max<std::size_t>(colors, p + 1u);
  const std::vector<std::uint32_t> palette(lut, lut + colors);
  errno = 0;
  if (!write_png(path, fb.width, fb.height, fb.pixels, palette)) {
    // Said once; the run goes on without shots and ends with kOutputFailed.
    plat::report_output_failure("shot", path, errno != 0 ? errno : EIO);
    shots_failed_ = true;
  }
}

int HeadlessBackend::read_key() {
  end_if_signalled();
  if (typed_next_ >= typed_.size() && script_.done())
    plat::end_run(plat::kScriptEnded, "key script ended");
  take_shot();
  if (typed_next_ < typed_.size()) {
    // The rest of an <ans> or <wrong>: pressed as the program asks.
    advance_to(now_us_ + kKeyStepUs);
    last_read_us_ = now_us_;
    return static_cast<unsigned char>(typed_[typed_next_++]);
  }
  ScriptKey k = script_.take();
  if (k.kind != ScriptKey::Code) {
    // <ans> and <wrong> become the digits of the running exercise's answer,
    // the first pressed now (at its <at N>), the others at the next reads.
    std::int64_t v = posed_.answer;
    if (k.kind == ScriptKey::WrongAnswer) v += 1;
    typed_ = IntToStr(v);
    typed_next_ = 1;
    k.code = static_cast<unsigned char>(typed_.front());
  }
  if (k.at_ms) advance_to(due_us(k));
  advance_to(now_us_ + kKeyStepUs);
  last_read_us_ = now_us_;
  return k.code;
}

bool HeadlessBackend::key_waiting() {
  end_if_signalled();
  if (typed_next_ < typed_.size() || script_.done()) return false;
  const ScriptKey& k = script_.peek();
  return k.at_ms && due_us(k) <= now_us_;
}

bool HeadlessBackend::wait_key(int timeout_ms) {
  if (key_waiting()) return true;
  std::int64_t until = now_us_ + static_cast<std::int64_t>(timeout_ms) * 1000;
  if (typed_next_ >= typed_.size() && !script_.done() && script_.peek().at_ms &&
      due_us(script_.peek()) <= until) {
    advance_to(due_us(script_.peek()));
    return true;
  }
  advance_to(until);
  return false;
}

void HeadlessBackend::delay(int ms) {
  advance_to(now_us_ + static_cast<std::int64_t>(ms) * 1000);
}

void HeadlessBackend::elapse_us(int us) {
  advance_to(now_us_ + us);
}

std::uint32_t HeadlessBackend::clock_ms() {
  return opt_.seed + static_cast<std::uint32_t>(now_us_ / 1000);
}

void HeadlessBackend::tone(int hz) {
  mixer_.set_tone(sample_at(now_us_), hz);
}

void HeadlessBackend::finish() {
  if (finished_) return;
  finished_ = true;
  if (wav_) {
    // A RIFF file cannot say more than 4 GiB; a longer run keeps its samples
    // and the largest size the header can hold.
    const std::uint64_t most = (0xFFFFFFFFull - 36) / 2;
    const std::string h = wav_header(static_cast<std::uint32_t>(std::min(wav_samples_, most)));
    wav_->write_at(0, h.data(), h.size());
    wav_ = nullptr;
  }
}

}  // namespace backends::headless
