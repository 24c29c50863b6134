// SPDX-License-Identifier: GPL-2.0-or-later
// Creative Voice File decoding and the streaming player the sound card
// plays through.
//
// The decoder walks the file block by block as samples are asked for, so it
// never holds more than a small read buffer, whatever lengths the file claims.
// It reads through a Source: a DOS file handle for the card, memory for tests.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio.h"

namespace voc {

// The voice driver's error numbers (CTVD_DRV_ERROR); what each one means,
// and when CTVD_EXT_ERROR holds a DOS error behind it, is told in sbkit.h.
enum DriverError : int {
  kNoError = 0,
  kNotStarted = 1,
  kNotVoiceFile = 2,
  kReadFailed = 3,
  kTruncated = 4,
  kBusy = 5,
  kBadVoiceData = 6,
  kNoCard = 7,
};

// Rates outside this range are refused as absurd.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 100000;
// Repeats nested deeper than this are refused.
constexpr int kMaxRepeatDepth = 8;

class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t size() = 0;
  // Reads up to n bytes at off. Returns the count read (short only at the end
  // of the data), or -1 with the DOS error number in dos_error.
  virtual long read_at(std::uint64_t off, std::uint8_t* buf, std::size_t n, int& dos_error) = 0;
};

class MemorySource : public Source {
 public:
  explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  MemorySource(const std::uint8_t* data, std::size_t n) : bytes_(data, data + n) {}
  std::uint64_t size() override { return bytes_.size(); }
  long read_at(std::uint64_t off, std::uint8_t* buf, std::size_t n, int& dos_error) override;

 private:
  std::vector<std::uint8_t> bytes_;
};

// Turns a voice file into mono 16-bit samples at the file's own rates.
class Decoder {
 public:
  explicit Decoder(Source& src) : src_(src) {}

  // Checks the header (identifier, data offset, version and its check word).
  // 0, or kNotVoiceFile / kReadFailed.
  int open();
  // Up to n samples, all at one rate, which is stored in rate. 0 means the
  // voice is over: at its terminator, at the end of the data, or at a fault
  // (then error() tells which).
  std::size_t read(std::int16_t* out, std::size_t n, int& rate);
  // Leaves the innermost repeat: at once (the rest of the current pass is
  // skipped) or after the pass now playing. Outside a repeat, nothing.
  void break_loop(bool immediately);

  bool finished() const { return done_; }
  int error() const { return error_; }
  int dos_error() const { return dos_error_; }
  // The last marker block's value (0 before any).
  int marker() const { return marker_; }

 private:
  enum class Codec { kPcm8, kPcm16, kALaw, kMuLaw, kAdpcm4, kAdpcm3, kAdpcm2 };
  static bool is_adpcm(Codec c) {
    return c == Codec::kAdpcm4 || c == Codec::kAdpcm3 || c == Codec::kAdpcm2;
  }
  struct Format {
    Codec codec = Codec::kPcm8;
    int channels = 1;
    int rate = 0;
  };
  struct Repeat {
    std::uint64_t body;  // file offset of the first block of the body
    int left;            // passes still to come after this one; -1 endless
    bool produced;       // did this pass give any samples?
  };

  void fail(int err);
  std::size_t fetch(std::uint8_t* dst, std::size_t n);
  bool fetch_exact(std::uint8_t* dst, std::size_t n);
  void skip(std::uint64_t n) { pos_ += n; }
  void next_block();
  bool sox_short_block(std::uint32_t len);
  bool begin_sound(const Format& f, std::uint32_t data_len, bool reference);
  void end_repeat();
  std::size_t decode(std::int16_t* out, std::size_t n);
  std::int16_t adpcm_step(int code, int bits, int shift);
  void produced();

  Source& src_;
  std::uint64_t pos_ = 0;
  std::uint64_t size_ = 0;

  std::uint8_t buf_[4096] = {};
  std::uint64_t buf_at_ = 0;
  std::size_t buf_len_ = 0;

  bool done_ = false;
  int error_ = 0;
  int dos_error_ = 0;
  int marker_ = 0;

  // The sound block being played.
  Format fmt_;
  bool have_fmt_ = false;
  std::uint64_t data_left_ = 0;  // bytes of sound data still in the block
  bool cut_short_ = false;       // the block claims more bytes than the file has
  std::uint32_t silence_left_ = 0;
  int silence_rate_ = 0;

  // Block type 8 applies to the next type 1 block only.
  bool have_ext_ = false;
  int ext_rate_ = 0;
  int ext_channels_ = 1;
  int ext_pack_ = 0;

  // Creative ADPCM state; a reference byte opens each new block.
  bool need_reference_ = false;
  int predictor_ = 0;
  int step_ = 0;
  std::int16_t pending_[4] = {};
  int pending_len_ = 0;
  int pending_pos_ = 0;

  std::vector<Repeat> repeats_;
  bool skipping_ = false;  // breaking out at once: skip to the repeat's end
  int skip_depth_ = 0;     // repeats opened while skipping
};

// A voice playing from a Source: decodes, resamples to the device rate and
// answers the driver's stop, pause, continue and break-out while it plays.
// pull() runs on the audio side under the mixer's lock; the other calls come
// from the program. Only the player's own lock is taken inside pull().
class Player : public plat::VoiceSource {
 public:
  // status is cleared when the voice ends by itself; stop() clears it too.
  Player(std::unique_ptr<Source> src, int device_rate, std::atomic<std::uint16_t>* status);

  // Reads the header; 0 or a driver error number.
  int start();
  std::size_t pull(std::int16_t* out, std::size_t n) override;

  void stop();
  void pause();
  void resume();
  void break_loop(bool immediately);
  void set_muted(bool muted);

  bool ended();
  int error();
  int dos_error();

 private:
  bool next_source_sample(int& sample, int& rate);
  void finish();

  std::mutex mu_;
  std::unique_ptr<Source> src_;
  Decoder dec_;
  int device_rate_;
  std::atomic<std::uint16_t>* status_;

  bool ended_ = false;
  bool stopped_ = false;
  bool paused_ = false;
  bool muted_ = false;

  std::int16_t src_buf_[256] = {};
  std::size_t src_len_ = 0;
  std::size_t src_pos_ = 0;
  int src_rate_ = 0;

  // The last four source samples; output falls between the middle two.
  double phase_ = 1.0;
  int h_[4] = {};
  int rate1_ = 0;
};

}  // namespace voc
