#pragma once

#include <string_view>

namespace quillora {

// Whether X modifiers such as XMODIFIERS="@im=fcitx" name an input method
// server. Without one ("", "@im=none", "@im=local", or no @im at all) Xlib
// would open its own input method, which only composes accents and dead keys.
inline bool names_input_method_server(std::string_view modifiers) {
  constexpr std::string_view key = "@im=";
  const std::size_t at = modifiers.find(key);
  if (at == std::string_view::npos) return false;
  std::string_view name = modifiers.substr(at + key.size());
  name = name.substr(0, name.find('@'));  // up to the next modifier
  return !name.empty() && name != "none" && name != "local";
}

}  // namespace quillora
