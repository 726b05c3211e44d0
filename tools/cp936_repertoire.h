#pragma once
// Every character that code page 936 encodes, found by converting each of its
// byte sequences (one byte, or a lead byte 0x81-0xFE with a trail byte
// 0x40-0xFE other than 0x7F) with the program's own converter: whatever a user
// can type or paste into a Text. Control characters are left out.
#include <string>
#include <vector>

#include "text/codepage.h"

inline std::vector<char32_t> cp936_repertoire() {
  std::vector<char32_t> out;
  const auto add = [&out](const std::string& cp936) {
    const quillora::Converted c = quillora::convert_to_utf8(cp936);
    if (!c.exact()) return;
    const auto* u = reinterpret_cast<const unsigned char*>(c.text.data());
    const std::size_t n = c.text.size();
    char32_t cp = n == 1 ? u[0] : n == 2 ? (u[0] & 0x1Fu) : n == 3 ? (u[0] & 0x0Fu) : (u[0] & 0x07u);
    for (std::size_t i = 1; i < n; ++i) cp = (cp << 6) | (u[i] & 0x3Fu);
    if (cp >= 0x20 && cp != 0x7F) out.push_back(cp);
  };
  for (int b = 0; b < 0x100; ++b) add(std::string(1, static_cast<char>(b)));
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail != 0x7F) add({static_cast<char>(lead), static_cast<char>(trail)});
    }
  }
  return out;
}
