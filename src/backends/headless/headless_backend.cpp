#include "backends/headless/headless_backend.h"

#include <algorithm>
#include <cstdio>

#include "backends/headless/png.h"
#include "dos/graph.h"
#include "dos/runtime.h"
#include "platform/trace.h"

namespace plat::headless {

namespace {

void put16(std::FILE* f, std::uint16_t v) {
  std::fputc(v & 0xFF, f);
  std::fputc(v >> 8, f);
}
void put32(std::FILE* f, std::uint32_t v) {
  put16(f, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(f, static_cast<std::uint16_t>(v >> 16));
}

void wav_header(std::FILE* f, std::uint32_t samples) {
  std::fseek(f, 0, SEEK_SET);
  std::fwrite("RIFF", 1, 4, f);
  put32(f, 36 + samples * 2);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);  // PCM
  put16(f, 1);  // mono
  put32(f, HeadlessBackend::kRate);
  put32(f, HeadlessBackend::kRate * 2);
  put16(f, 2);
  put16(f, 16);
  std::fwrite("data", 1, 4, f);
  put32(f, samples * 2);
}

}  // namespace

HeadlessBackend::HeadlessBackend(const Options& opt) : opt_(opt) {}

std::unique_ptr<HeadlessBackend> HeadlessBackend::create(const Options& opt, std::string& error) {
  auto keys = parse_key_script(opt.keys, error);
  if (!keys) return nullptr;
  std::unique_ptr<HeadlessBackend> b(new HeadlessBackend(opt));
  b->keys_ = std::move(*keys);
  if (!opt.audio_out.empty()) {
    b->wav_ = std::fopen(opt.audio_out.c_str(), "wb");
    if (!b->wav_) {
      error = "cannot write the audio file " + opt.audio_out;
      return nullptr;
    }
    wav_header(b->wav_, 0);
  }
  return b;
}

HeadlessBackend::~HeadlessBackend() {
  finish();
}

std::uint64_t HeadlessBackend::sample_at(std::int64_t t_us) const {
  return static_cast<std::uint64_t>(t_us) * kRate / 1'000'000;
}

void HeadlessBackend::advance_to(std::int64_t t_us) {
  if (t_us <= now_us_) return;
  const auto limit = static_cast<std::int64_t>(opt_.max_virtual_s * 1e6);
  if (t_us > limit) {
    now_us_ = limit;
    throw RunEnd{4, "virtual time limit"};
  }
  now_us_ = t_us;
  // The mixer runs along with the clock, so a voice ends when its time is up.
  std::uint64_t target = sample_at(now_us_);
  std::int16_t buf[4096];
  for (std::uint64_t pos = mixer_.position(); pos < target; pos = mixer_.position()) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(target - pos, 4096));
    mixer_.render(buf, n);
    if (wav_) {
      std::fwrite(buf, sizeof(std::int16_t), n, wav_);  // little-endian hosts
      wav_samples_ += n;
    }
  }
}

std::int64_t HeadlessBackend::due_us(const ScriptKey& k) const {
  return k.at_ms ? last_read_us_ + static_cast<std::int64_t>(*k.at_ms) * 1000 : -1;
}

void HeadlessBackend::take_shot() {
  if (opt_.shots_dir.empty()) return;
  ++shots_;
  char name[32];
  std::snprintf(name, sizeof name, "/shot-%04d.png", shots_);
  // The framebuffer's own values as palette indices, with the colours they
  // show (index 0 the background): a 16-colour palette unless a value lies
  // above it.
  const auto& fb = graph::framebuffer();
  std::uint32_t lut[256];
  graph::display_lut(lut);
  std::size_t colors = 16;
  for (std::uint8_t p : fb.pixels) colors = std::max<std::size_t>(colors, p + 1u);
  const std::vector<std::uint32_t> palette(lut, lut + colors);
  if (!write_png(opt_.shots_dir + name, fb.width, fb.height, fb.pixels, palette))
    throw RunEnd{1, "cannot write the shot " + opt_.shots_dir + name};
}

int HeadlessBackend::read_key() {
  if (next_ >= keys_.size()) throw RunEnd{3, "key script ended"};
  take_shot();
  ScriptKey k = keys_[next_];
  if (k.kind != ScriptKey::Code) {
    // <ans> and <wrong> become the digits of the running exercise's answer.
    std::int64_t v = trace::current_answer();
    if (k.kind == ScriptKey::WrongAnswer) v += 1;
    std::string digits = IntToStr(v);
    std::vector<ScriptKey> typed;
    for (char c : digits) typed.push_back({ScriptKey::Code, static_cast<unsigned char>(c), {}});
    typed.front().at_ms = k.at_ms;
    keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(next_));
    keys_.insert(keys_.begin() + static_cast<std::ptrdiff_t>(next_), typed.begin(), typed.end());
    k = keys_[next_];
  }
  ++next_;
  if (k.at_ms) advance_to(due_us(k));
  advance_to(now_us_ + kKeyStepUs);
  last_read_us_ = now_us_;
  return k.code;
}

bool HeadlessBackend::key_waiting() {
  if (next_ >= keys_.size()) return false;
  const ScriptKey& k = keys_[next_];
  return k.at_ms && due_us(k) <= now_us_;
}

bool HeadlessBackend::wait_key(int timeout_ms) {
  if (key_waiting()) return true;
  std::int64_t until = now_us_ + static_cast<std::int64_t>(timeout_ms) * 1000;
  if (next_ < keys_.size() && keys_[next_].at_ms && due_us(keys_[next_]) <= until) {
    advance_to(due_us(keys_[next_]));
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
    // Let a tone still sounding be heard up to now, then close the file.
    // A RIFF file cannot say more than 4 GiB; a longer run keeps its samples
    // and the largest size the header can hold.
    const std::uint64_t most = (0xFFFFFFFFull - 36) / 2;
    wav_header(wav_, static_cast<std::uint32_t>(std::min(wav_samples_, most)));
    std::fclose(wav_);
    wav_ = nullptr;
  }
}

}  // namespace plat::headless
