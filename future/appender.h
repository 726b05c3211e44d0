#pragma once
// Markup written in many small pieces: gathered in a buffer on the stack and
// added to the page in large ones, numbers written in place. A page holds
// some two thousand pieces; each string append would check and copy alone.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quillora {

// The writers below run a few thousand times a page: inlined whatever the
// compiler estimates, each is a check and a copy.
class Appender {
 public:
  explicit Appender(std::string& out) noexcept : out_(out) {}
  ~Appender() { flush(); }
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;

  [[gnu::always_inline]] Appender& operator<<(std::string_view s) {
    if (s.size() > SIZE - used_) {
      flush();
      if (s.size() > SIZE) {
        out_.append(s);
        return *this;
      }
    }
    std::memcpy(buffer_ + used_, s.data(), s.size());
    used_ += s.size();
    return *this;
  }

  [[gnu::always_inline]] Appender& operator<<(char c) {
    if (used_ == SIZE) flush();
    buffer_[used_++] = c;
    return *this;
  }

  // In decimal, a minus sign before a negative number.
  [[gnu::always_inline]] Appender& operator<<(std::int64_t n) {
    keep(put(room(20), n));
    return *this;
  }
  Appender& operator<<(std::int32_t n) { return *this << static_cast<std::int64_t>(n); }

  // n of 0..99 as two digits.
  Appender& two_digits(std::int32_t n) {
    keep(put_two(room(2), n));
    return *this;
  }

  // Pieces of known greatest length written in place, with no check each:
  // room for at most `bytes` (no more than 1024), filled by put, then kept.
  [[gnu::always_inline]] char* room(std::size_t bytes) {
    if (SIZE - used_ < bytes) flush();
    return buffer_ + used_;
  }
  void keep(const char* end) noexcept { used_ = static_cast<std::size_t>(end - buffer_); }
  static char* put(char* p, std::string_view s) noexcept {
    std::memcpy(p, s.data(), s.size());
    return p + s.size();
  }
  static char* put(char* p, char c) noexcept {
    *p = c;
    return p + 1;
  }
  // In decimal, a minus sign before a negative number: at most 20 bytes.
  static char* put(char* p, std::int64_t n) noexcept {
    if (n < 0 || n >= 1000) return std::to_chars(p, p + 20, n).ptr;
    if (n >= 100) *p++ = static_cast<char>('0' + n / 100);
    if (n >= 10) *p++ = static_cast<char>('0' + n / 10 % 10);
    *p++ = static_cast<char>('0' + n % 10);
    return p;
  }
  // n of 0..99 as two digits.
  static char* put_two(char* p, std::int32_t n) noexcept {
    std::memcpy(p, TWO_DIGITS + 2 * (static_cast<unsigned>(n) % 100), 2);
    return p + 2;
  }

  // Where the text written so far ends, and a return to such a place.
  std::size_t size() const noexcept { return out_.size() + used_; }
  void truncate(std::size_t size) {
    if (size >= out_.size()) {
      used_ = size - out_.size();
    } else {
      out_.resize(size);
      used_ = 0;
    }
  }

  // The page itself, for a writer that appends to it directly.
  std::string& flushed() {
    flush();
    return out_;
  }

  void flush() {
    out_.append(buffer_, used_);
    used_ = 0;
  }

 private:
  static constexpr const char* TWO_DIGITS =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  static constexpr std::size_t SIZE = 2048;
  std::string& out_;
  std::size_t used_ = 0;
  char buffer_[SIZE];
};

}  // namespace quillora
