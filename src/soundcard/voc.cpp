// SPDX-License-Identifier: GPL-2.0-or-later
#include "soundcard/private/voc.h"

#include <algorithm>
#include <cstring>

namespace voc {

namespace {

// Plays a Creative voice file as mono 16-bit samples at the device's rate. The Decoder walks the
// file block by block: next_block reads one block's header and sets up silence, sound data or a
// repeat, and read hands out what was set up before moving on. The Player pulls those samples
// through a small buffer and a four-sample history and interpolates between them. Its public
// methods take one mutex, so control calls and pull may come from different threads. open, reached
// through start, must succeed before samples are read.
constexpr char kIdent[] = "Creative Voice File\x1A";
// Counts the 19 letters and spaces plus the 0x1A byte; the string's closing zero is left out of
// the comparison.
constexpr std::size_t kIdentLen = 20;
constexpr std::size_t kHeaderLen = 26;

std::uint32_t le16(const std::uint8_t* p) {
  return p[0] | (p[1] << 8);
}
std::uint32_t le24(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16);
}
std::uint32_t le32(const std::uint8_t* p) {
  return le24(p) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Takes a long long so that an unsigned 32-bit rate from a type 9 block is compared without
// turning negative.
bool rate_ok(long long r) {
  return r >= kMinRate && r <= kMaxRate;
}

// Rate of a time constant of block types 1 and 3, to the nearest hertz.
int rate_of(std::uint8_t tc) {
  // Adding half the divisor rounds the integer division. For tc = 196 the divisor is 60, and
  // (1000000 + 30) / 60 gives 16667 where plain division would give 16666. The divisor runs from 1
  // to 256, so it cannot be zero.
  return (1000000 + (256 - tc) / 2) / (256 - tc);
}

std::int16_t from_mulaw(std::uint8_t b) {
  // Mu-law bytes are stored inverted. After the inversion bit 7 is the sign, bits 4 to 6 the
  // exponent and the low four bits the mantissa. The bias 0x84 is added before the shift and taken
  // off after it, so 0xFF decodes to 0 and 0x00 to 132 - (252 << 7) = -32124.
  int u = ~b & 0xFF;
  int exponent = (u >> 4) & 7;
  int magnitude = (((u & 0x0F) << 3) + 0x84) << exponent;
  return static_cast<std::int16_t>((u & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

std::int16_t from_alaw(std::uint8_t b) {
  // A-law has its even bits flipped, which the XOR undoes. A set bit 7 means positive here, the
  // reverse of mu-law. The + 8 puts the value in the middle of its step, so 0xD5 gives 8 and 0x55
  // gives -8: there is no exact zero.
  int a = b ^ 0x55;
  int exponent = (a >> 4) & 7;
  int magnitude = ((a & 0x0F) << 4) + 8;
  if (exponent > 0) magnitude = (magnitude + 0x100) << (exponent - 1);
  return static_cast<std::int16_t>((a & 0x80) ? magnitude : -magnitude);
}

}  // namespace

// Gives fewer than n bytes near the end and 0 at or past it. It has no failure case, so the DOS
// error argument is left alone.
long MemorySource::read_at(std::uint64_t off, std::uint8_t* buf, std::size_t n, int&) {
  if (off >= bytes_.size()) return 0;
  std::size_t k = std::min<std::uint64_t>(n, bytes_.size() - off);
  std::memcpy(buf, bytes_.data() + off, k);
  return static_cast<long>(k);
}

// ---- Decoder ---------------------------------------------------------------

void Decoder::fail(int err) {
  // The first outcome wins: once the decoder is done, a later call changes nothing. fetch_exact
  // relies on this, since its kTruncated must not replace a kReadFailed set inside fetch.
  if (!done_) error_ = err;
  done_ = true;
}

// Copies n bytes from pos_ on, refilling buf_ whenever pos_ lies outside it. Since the window is
// checked against pos_, a jump back to a repeat's body needs no flush. A short count means the end
// of the data or a failed read; only the latter sets an error.
std::size_t Decoder::fetch(std::uint8_t* dst, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    if (pos_ >= buf_at_ && pos_ < buf_at_ + buf_len_) {
      std::size_t at = pos_ - buf_at_;
      std::size_t k = std::min(n - got, buf_len_ - at);
      std::memcpy(dst + got, buf_ + at, k);
      got += k;
      pos_ += k;
      continue;
    }
    if (pos_ >= size_) break;
    int dos = 0;
    long r = src_.read_at(pos_, buf_, sizeof buf_, dos);
    if (r < 0) {
      dos_error_ = dos;
      fail(kReadFailed);
      break;
    }
    buf_at_ = pos_;
    buf_len_ = static_cast<std::size_t>(r);
    if (r == 0) break;
  }
  return got;
}

bool Decoder::fetch_exact(std::uint8_t* dst, std::size_t n) {
  if (fetch(dst, n) == n) return true;
  fail(kTruncated);
  return false;
}

int Decoder::open() {
  size_ = src_.size();
  std::uint8_t h[kHeaderLen];
  if (fetch(h, kHeaderLen) != kHeaderLen) {
    if (error_ == 0) fail(kNotVoiceFile);
    return error_;
  }
  // The header holds the offset of the first block, the version and a checksum over the version.
  // For version 0x010A the checksum must be 0x1129. The offset may equal the file size, which
  // makes a valid voice without blocks.
  std::uint32_t offset = le16(h + 20);
  std::uint32_t version = le16(h + 22);
  std::uint32_t check = le16(h + 24);
  bool ok = std::memcmp(h, kIdent, kIdentLen) == 0 && offset >= kHeaderLen && offset <= size_ &&
            (version >> 8) == 1 && check == ((~version + 0x1234) & 0xFFFF);
  if (!ok) {
    fail(kNotVoiceFile);
    return error_;
  }
  pos_ = offset;
  return 0;
}

void Decoder::produced() {
  // Marks the outer repeats too, since a sample from an inner body also counts as output of the
  // passes around it.
  for (Repeat& r : repeats_) r.produced = true;
}

// Checks the format and makes data_len bytes from pos_ on the current sound. reference is true for
// blocks that bring their own format: their ADPCM data opens with a reference byte, while a
// continuation carries on with the predictor and step already reached.
bool Decoder::begin_sound(const Format& f, std::uint32_t data_len, bool reference) {
  if (!rate_ok(f.rate) || f.channels < 1 || f.channels > 2) {
    fail(kBadVoiceData);
    return false;
  }
  const bool adpcm = is_adpcm(f.codec);
  if (adpcm && f.channels != 1) {
    fail(kBadVoiceData);
    return false;
  }
  fmt_ = f;
  have_fmt_ = true;
  if (reference) need_reference_ = adpcm;
  pending_len_ = pending_pos_ = 0;
  std::uint64_t avail = size_ > pos_ ? size_ - pos_ : 0;
  // Sound running past the end of the file is cut to what is there and played first; read reports
  // kTruncated after that. A block being skipped has nothing to play, so it fails at once below.
  cut_short_ = data_len > avail;
  data_left_ = std::min<std::uint64_t>(data_len, avail);
  if (skipping_) {
    skip(data_left_);
    data_left_ = 0;
    if (cut_short_) fail(kTruncated);
  }
  return true;
}

void Decoder::end_repeat() {
  Repeat& r = repeats_.back();
  // A pass that gave no sample would loop without end; leave it.
  if (r.produced && r.left != 0) {
    // A negative count is endless and is not lowered. With left = 2 the body plays three times:
    // two ends jump back, leaving 1 and then 0, and the third drops the repeat.
    if (r.left > 0) --r.left;
    r.produced = false;
    pos_ = r.body;
    return;
  }
  repeats_.pop_back();
}

// sox writes the length of a type 9 block 8 bytes short, so that the last 8
// bytes of its sound sit between the block's end and the terminator. Taken
// as sound only when they cannot be a block that ends at the terminator.
bool Decoder::sox_short_block(std::uint32_t len) {
  // pos_ is just past the 12 format bytes, which belong to the block's length, so this is where
  // the counted bytes begin. With a start of 30 and len = 112 the counted part ends at 142, and
  // the test holds for a file of 151 bytes: 8 more bytes of sound and the terminator.
  std::uint64_t block_start = pos_ - 12;
  if (block_start + len + 9 != size_) return false;
  std::uint8_t tail[9];
  int dos = 0;
  if (src_.read_at(size_ - 9, tail, 9, dos) != 9 || tail[8] != 0) return false;
  // A block with a 4-byte body fills exactly these 8 bytes, its type and length taking the other
  // four.
  bool real_block = tail[0] >= 1 && tail[0] <= 9 && le24(tail + 1) == 4;
  return !real_block;
}

void Decoder::next_block() {
  std::uint8_t type = 0;
  if (fetch(&type, 1) != 1) {
    // The data ends on a block boundary without a terminator: the voice is
    // simply over (the terminator is customary, not needed).
    done_ = true;
    return;
  }
  if (type == 0) {
    done_ = true;
    return;
  }
  std::uint8_t lenb[3];
  if (!fetch_exact(lenb, 3)) return;
  std::uint32_t len = le24(lenb);
  std::uint64_t avail = size_ > pos_ ? size_ - pos_ : 0;
  // Sound blocks may claim more than the file holds, because begin_sound trims them; for the other
  // types an overrun is an error.
  bool sound = type == 1 || type == 2 || type == 9;
  if (!sound && len > avail) {
    fail(kTruncated);
    return;
  }
  std::uint8_t p[12];
  switch (type) {
    case 1: {  // sound data: time constant, pack
      if (len < 2) return fail(kBadVoiceData);
      if (!fetch_exact(p, 2)) return;
      Format f;
      int pack = p[1];
      f.rate = rate_of(p[0]);
      // A preceding type 8 block replaces this block's own rate and pack, once. It stays in force
      // across other blocks until a type 1 block uses it up.
      if (have_ext_) {
        have_ext_ = false;
        pack = ext_pack_;
        f.rate = ext_rate_;
        f.channels = ext_channels_;
      }
      switch (pack) {
        case 0:
          f.codec = Codec::kPcm8;
          break;
        case 1:
          f.codec = Codec::kAdpcm4;
          break;
        case 2:
          f.codec = Codec::kAdpcm3;
          break;
        case 3:
          f.codec = Codec::kAdpcm2;
          break;
        default:
          return fail(kBadVoiceData);
      }
      begin_sound(f, len - 2, true);
      return;
    }
    case 2:  // continuation in the format of the last sound block
      if (!have_fmt_) return fail(kBadVoiceData);
      // Passing false leaves need_reference_ as it was, so ADPCM goes on from the last predictor,
      // or still takes its reference byte if the earlier block was too empty to hold one.
      begin_sound(fmt_, len, false);
      return;
    case 3: {  // silence: length - 1, time constant
      if (len < 3) return fail(kBadVoiceData);
      if (!fetch_exact(p, 3)) return;
      skip(len - 3);
      int rate = rate_of(p[2]);
      if (!rate_ok(rate)) return fail(kBadVoiceData);
      if (!skipping_) {
        // The stored length is one less than the count: 0 means one sample and 65535 means 65536.
        silence_left_ = le16(p) + 1;
        silence_rate_ = rate;
      }
      return;
    }
    case 4:  // marker
      if (len >= 2) {
        if (!fetch_exact(p, 2)) return;
        if (!skipping_) marker_ = static_cast<int>(le16(p));
        skip(len - 2);
      } else {
        skip(len);
      }
      return;
    case 6: {  // repeat start
      if (len < 2) return fail(kBadVoiceData);
      if (!fetch_exact(p, 2)) return;
      // Must come before the push below, which records pos_ as the start of the body.
      skip(len - 2);
      if (skipping_) {
        // A repeat nested in the part being skipped is only counted, not pushed, so that its end
        // is not taken for the end of the repeat being left.
        ++skip_depth_;
        return;
      }
      if (static_cast<int>(repeats_.size()) >= kMaxRepeatDepth) return fail(kBadVoiceData);
      std::uint32_t count = le16(p);
      // The body plays count + 1 times; 0xFFFF repeats it without end.
      repeats_.push_back({pos_, count == 0xFFFF ? -1 : static_cast<int>(count), false});
      return;
    }
    case 7:  // repeat end
      skip(len);
      if (skipping_) {
        if (skip_depth_ > 0) {
          --skip_depth_;
        } else {
          skipping_ = false;
          // This end belongs to the repeat that break_loop is leaving, so it is dropped whatever
          // passes remain, and normal decoding resumes after it.
          repeats_.pop_back();
        }
        return;
      }
      if (repeats_.empty()) return fail(kBadVoiceData);
      end_repeat();
      return;
    case 8: {  // extended: format of the next type 1 block
      if (len < 4) return fail(kBadVoiceData);
      if (!fetch_exact(p, 4)) return;
      skip(len - 4);
      int channels = p[3] ? 2 : 1;
      // Works in 64 bits and cannot reach zero. For stereo with a stored value of 59731 the
      // divisor is 5805 * 2 = 11610, which gives 22050 Hz. A rate above the limit is held at
      // kMaxRate + 1, so it still fails the check in begin_sound but fits an int.
      long long divisor = (65536LL - le16(p)) * channels;
      // The time constant counts channels: one sample of each per tick.
      ext_rate_ = static_cast<int>(
          std::min<long long>((256000000LL + divisor / 2) / divisor, kMaxRate + 1));
      ext_channels_ = channels;
      ext_pack_ = p[2];
      have_ext_ = true;
      return;
    }
    case 9: {  // new-format sound data
      if (len < 12) return fail(kBadVoiceData);
      if (!fetch_exact(p, 12)) return;
      if (sox_short_block(len)) len += 8;
      std::uint32_t rate = le32(p);
      int bits = p[4];
      Format f;
      f.channels = p[5];
      // The range is tested on the unsigned value before it is narrowed to int.
      f.rate = rate_ok(rate) ? static_cast<int>(rate) : 0;
      bool ok = true;
      switch (le16(p + 6)) {
        case 0x0:
          f.codec = Codec::kPcm8;
          ok = bits == 8;
          break;
        case 0x1:
          f.codec = Codec::kAdpcm4;
          break;
        case 0x2:
          f.codec = Codec::kAdpcm3;
          break;
        case 0x3:
          f.codec = Codec::kAdpcm2;
          break;
        case 0x4:
          f.codec = Codec::kPcm16;
          ok = bits == 16;
          break;
        case 0x6:
          f.codec = Codec::kALaw;
          ok = bits == 8;
          break;
        case 0x7:
          f.codec = Codec::kMuLaw;
          ok = bits == 8;
          break;
        default:
          ok = false;
      }
      if (!ok) return fail(kBadVoiceData);
      begin_sound(f, len - 12, true);
      return;
    }
    default:  // text (5) and unknown types are passed over
      skip(len);
      return;
  }
}

std::int16_t Decoder::adpcm_step(int code, int bits, int shift) {
  // The top bit of the code is its sign and the rest its magnitude, scaled by the adaptive step. A
  // large magnitude (from 5, 3 or 1 for 4, 3 or 2 bits) raises the step, a zero lowers it, within
  // 0 to 3. With predictor 20, step 1 and 4-bit code 0xD, the difference is -(5 << 1), so the
  // predictor becomes 10, the step 2 and the result 2560.
  int sign = code & (1 << (bits - 1));
  int magnitude = code & ((1 << (bits - 1)) - 1);
  int diff = magnitude << (step_ + shift);
  predictor_ = std::clamp(predictor_ + (sign ? -diff : diff), -128, 127);
  if (magnitude >= 2 * bits - 3 && step_ < 3) {
    ++step_;
  } else if (magnitude == 0 && step_ > 0) {
    --step_;
  }
  return static_cast<std::int16_t>(predictor_ * 256);
}

// Fills out from the current sound block and may stop short of n when the block ends. Samples of
// an ADPCM byte that do not fit wait in pending_ for the next call.
std::size_t Decoder::decode(std::int16_t* out, std::size_t n) {
  std::size_t k = 0;
  std::uint8_t raw[512];
  while (k < n) {
    if (pending_pos_ < pending_len_) {
      out[k++] = pending_[pending_pos_++];
      continue;
    }
    if (data_left_ == 0) break;
    if (is_adpcm(fmt_.codec)) {
      std::uint8_t b = 0;
      if (fetch(&b, 1) != 1) {
        data_left_ = 0;
        break;
      }
      --data_left_;
      pending_len_ = pending_pos_ = 0;
      if (need_reference_) {
        need_reference_ = false;
        // The reference byte is a sample in its own right as well as the start value of the
        // predictor: 128 is played as 0.
        predictor_ = b - 128;
        step_ = 0;
        pending_[pending_len_++] = static_cast<std::int16_t>(predictor_ * 256);
      } else if (fmt_.codec == Codec::kAdpcm4) {
        pending_[pending_len_++] = adpcm_step(b >> 4, 4, 0);
        pending_[pending_len_++] = adpcm_step(b & 0x0F, 4, 0);
      } else if (fmt_.codec == Codec::kAdpcm3) {
        // A byte holds two 3-bit codes and a final 2-bit code, which gets a larger shift to make
        // up for its missing bit. 0xAE splits into 5, 3 and 2.
        pending_[pending_len_++] = adpcm_step(b >> 5, 3, 1);
        pending_[pending_len_++] = adpcm_step((b >> 2) & 7, 3, 1);
        pending_[pending_len_++] = adpcm_step(b & 3, 2, 2);
      } else {
        for (int s = 6; s >= 0; s -= 2) pending_[pending_len_++] = adpcm_step((b >> s) & 3, 2, 2);
      }
      continue;
    }
    std::size_t width = std::size_t{fmt_.codec == Codec::kPcm16 ? 2u : 1u} * fmt_.channels;
    // A frame is one sample of each channel. The first two limits are at least 1 here, so zero
    // frames means that less than a frame is left in the block.
    std::size_t frames = std::min<std::uint64_t>({n - k, sizeof raw / width, data_left_ / width});
    if (frames == 0) {
      // A partial frame at the end of a block cannot be played.
      skip(data_left_);
      data_left_ = 0;
      break;
    }
    std::size_t want = frames * width;
    std::size_t got = fetch(raw, want);
    data_left_ -= got;
    frames = got / width;
    for (std::size_t f = 0; f < frames; ++f) {
      const std::uint8_t* q = raw + f * width;
      int sum = 0;
      for (int c = 0; c < fmt_.channels; ++c) {
        switch (fmt_.codec) {
          case Codec::kPcm8:
            sum += (q[c] - 128) * 256;
            break;
          case Codec::kPcm16:
            sum += static_cast<std::int16_t>(le16(q + 2L * c));
            break;
          case Codec::kALaw:
            sum += from_alaw(q[c]);
            break;
          case Codec::kMuLaw:
            sum += from_mulaw(q[c]);
            break;
          default:
            break;
        }
      }
      // Stereo is mixed to mono by averaging, which keeps the result within 16 bits.
      out[k++] = static_cast<std::int16_t>(sum / fmt_.channels);
    }
    if (got < want) {
      data_left_ = 0;
      break;
    }
  }
  return k;
}

// Samples from one call share a single rate, so the count may be below n where a block or a
// silence ends. For a non-zero n, a result of 0 means the voice is over or has failed, which
// error() tells apart.
std::size_t Decoder::read(std::int16_t* out, std::size_t n, int& rate) {
  if (n == 0) return 0;
  while (!done_) {
    if (silence_left_ > 0) {
      std::size_t k = std::min<std::size_t>(n, silence_left_);
      std::fill(out, out + k, 0);
      silence_left_ -= static_cast<std::uint32_t>(k);
      rate = silence_rate_;
      produced();
      return k;
    }
    if (data_left_ > 0 || pending_pos_ < pending_len_) {
      std::size_t k = decode(out, n);
      if (done_) return 0;  // the file failed under us
      if (k > 0) {
        rate = fmt_.rate;
        produced();
        return k;
      }
      // The block ended without a sample, such as one holding just a partial frame, so go on to
      // the next.
      continue;
    }
    if (cut_short_) {
      cut_short_ = false;
      fail(kTruncated);
      break;
    }
    next_block();
  }
  return 0;
}

void Decoder::break_loop(bool immediately) {
  if (repeats_.empty() || skipping_) return;
  if (!immediately) {
    // Acts on the innermost repeat: the current pass plays out and end_repeat then drops it.
    repeats_.back().left = 0;
    return;
  }
  // Drop the rest of this pass and skip blocks up to the repeat's end.
  silence_left_ = 0;
  skip(data_left_);
  data_left_ = 0;
  pending_len_ = pending_pos_ = 0;
  // The sound being dropped ran past the end of the file, so there is no repeat end to look for.
  if (cut_short_) {
    cut_short_ = false;
    fail(kTruncated);
    return;
  }
  // From here next_block passes over sound, silence and markers until it meets the matching repeat
  // end.
  skipping_ = true;
  skip_depth_ = 0;
}

// ---- Player ----------------------------------------------------------------

Player::Player(std::unique_ptr<Source> src, int device_rate, std::atomic<std::uint16_t>* status)
    : src_(std::move(src)),
      dec_(*src_),
      device_rate_(device_rate > 0 ? device_rate : 44100),
      status_(status) {}

int Player::start() {
  std::lock_guard<std::mutex> lock(mu_);
  int e = dec_.open();
  if (e != 0) ended_ = true;
  return e;
}

// Expects mu_ to be held. The guard on ended_ lets the status word be cleared once, so a later
// pull cannot wipe a value stored there since.
void Player::finish() {
  if (ended_) return;
  ended_ = true;
  if (!stopped_ && status_) status_->store(0);
}

bool Player::next_source_sample(int& sample, int& rate) {
  if (src_pos_ >= src_len_) {
    // The whole buffer has the one rate that read reports, so src_rate_ holds until the next
    // refill.
    src_len_ = dec_.read(src_buf_, std::size(src_buf_), src_rate_);
    src_pos_ = 0;
    if (src_len_ == 0) return false;
  }
  sample = src_buf_[src_pos_++];
  rate = src_rate_;
  return true;
}

// Returns n samples, or fewer once the voice ends. While paused it gives silence and leaves the
// position alone.
std::size_t Player::pull(std::int16_t* out, std::size_t n) {
  std::lock_guard<std::mutex> lock(mu_);
  if (ended_ || stopped_) {
    finish();
    return 0;
  }
  if (paused_) {
    std::fill(out, out + n, 0);
    return n;
  }
  std::size_t k = 0;
  while (k < n) {
    // phase_ is the position between h_[1] and h_[2] in source samples. At 11025 Hz into 44100 it
    // grows by 0.25 per output, so a new sample is taken every fourth time; a source faster than
    // the device takes several in one go.
    while (phase_ >= 1.0) {
      int s = 0, r = 0;
      if (!next_source_sample(s, r)) {
        finish();
        return k;
      }
      h_[0] = h_[1];
      h_[1] = h_[2];
      h_[2] = h_[3];
      h_[3] = s;
      rate1_ = r;
      phase_ -= 1.0;
    }
    // Cubic Hermite between h_[1] and h_[2]: much less of the source's
    // images above its own band than a straight line gives.
    const double t = phase_;
    const double c1 = 0.5 * (h_[2] - h_[0]);
    const double c2 = h_[0] - 2.5 * h_[1] + 2.0 * h_[2] - 0.5 * h_[3];
    const double c3 = 0.5 * (h_[3] - h_[0]) + 1.5 * (h_[1] - h_[2]);
    const double v = ((c3 * t + c2) * t + c1) * t + h_[1];
    // The curve can overshoot its samples: a history of 0, 32767, 32767, 0 gives about 36863
    // half-way, hence the clamp. Muting replaces the output but still advances the phase, so the
    // voice keeps its place.
    out[k++] =
        muted_ ? std::int16_t{0} : static_cast<std::int16_t>(std::clamp(v, -32768.0, 32767.0));
    phase_ += static_cast<double>(rate1_) / device_rate_;
  }
  return k;
}

void Player::stop() {
  std::lock_guard<std::mutex> lock(mu_);
  stopped_ = true;
  // Set together with stopped_ so that finish has nothing left to do; the status word is cleared
  // here instead.
  ended_ = true;
  if (status_) status_->store(0);
}

void Player::pause() {
  std::lock_guard<std::mutex> lock(mu_);
  paused_ = true;
}

void Player::resume() {
  std::lock_guard<std::mutex> lock(mu_);
  paused_ = false;
}

void Player::break_loop(bool immediately) {
  std::lock_guard<std::mutex> lock(mu_);
  dec_.break_loop(immediately);
  // Samples decoded ahead of the break belong to the pass being left.
  if (immediately) src_pos_ = src_len_;
}

void Player::set_muted(bool muted) {
  std::lock_guard<std::mutex> lock(mu_);
  muted_ = muted;
}

bool Player::ended() {
  std::lock_guard<std::mutex> lock(mu_);
  return ended_;
}

int Player::error() {
  std::lock_guard<std::mutex> lock(mu_);
  return dec_.error();
}

int Player::dos_error() {
  std::lock_guard<std::mutex> lock(mu_);
  return dec_.dos_error();
}

}  // namespace voc
