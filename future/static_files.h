#pragma once
// The page's own script, stylesheet and clock picture, built into the program:
// requests never name a file of the file system.
#include <span>
#include <string_view>

namespace quillora {

struct StaticFile {
  std::string_view path;  // "/quillora/future.js", "/favicon.ico"
  std::string_view content_type;
  std::span<const unsigned char> bytes;
};

// nullptr for any other path.
const StaticFile* find_static_file(std::string_view path);

}  // namespace quillora
