// SPDX-License-Identifier: GPL-2.0-or-later
// Short strings: at most N bytes, cut on assignment, as the program's
// fixed-size string variables behave.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// How many assignments have lost characters to a cut; tests read it to prove
// that a screen line was composed short enough.
inline std::size_t g_short_string_cuts = 0;

template <std::size_t N>
class ShortString {
 public:
  ShortString() = default;
  ShortString(std::string_view s) { assign(s); }    // NOLINT: cut on purpose
  ShortString(const std::string& s) { assign(s); }  // NOLINT
  ShortString(const char* s) { assign(s); }         // NOLINT
  ShortString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  ShortString& operator=(const std::string& s) { return *this = std::string_view(s); }
  ShortString& operator=(const char* s) { return *this = std::string_view(s); }

  std::size_t length() const { return len_; }
  bool empty() const { return len_ == 0; }
  const char* data() const { return buf_; }
  std::string_view view() const { return {buf_, len_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  // 1-based character access, as the program counts positions.
  char at(std::size_t p) const { return buf_[p - 1]; }
  void set(std::size_t p, char c) { buf_[p - 1] = c; }
  void push_back(char c) {
    if (len_ < N) buf_[len_++] = c;
  }

  bool operator==(std::string_view o) const { return view() == o; }

 private:
  void assign(std::string_view s) {
    if (s.size() > N) ++g_short_string_cuts;
    len_ = std::min(s.size(), N);
    std::copy_n(s.data(), len_, buf_);
  }
  std::size_t len_ = 0;
  char buf_[N > 0 ? N : 1] = {};
};

// Concatenation gives a std::string; assigning it to a short string cuts it.
template <std::size_t N>
std::string operator+(const ShortString<N>& a, std::string_view b) {
  return std::string(a.view()).append(b);
}
template <std::size_t N>
std::string operator+(std::string_view a, const ShortString<N>& b) {
  return std::string(a).append(b.view());
}
template <std::size_t N>
std::string operator+(const std::string& a, const ShortString<N>& b) {
  return std::string(a).append(b.view());
}
template <std::size_t N>
std::string operator+(const char* a, const ShortString<N>& b) {
  return std::string(a).append(b.view());
}
template <std::size_t N, std::size_t M>
std::string operator+(const ShortString<N>& a, const ShortString<M>& b) {
  return std::string(a.view()).append(b.view());
}
