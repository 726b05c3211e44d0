#pragma once
// quillora-future's command line, read without acting on it: what to do and
// with which settings, or the one-line reason it cannot.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "datetime/datetime.h"

namespace quillora {

enum class ServerAction { serve, render, help, version, error };

struct ServerOptions {
  ServerAction action = ServerAction::serve;
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string zone = "Asia/Shanghai";  // checked against the zone database by the program
  unsigned threads = 0;                // 0: one per core
  std::string render;                  // the raw query for ServerAction::render
  std::optional<DateTime> now;         // --now, for --render only
  std::string error;                   // for ServerAction::error
};

// args excludes the program name.
ServerOptions parse_server_options(std::span<const std::string_view> args);

}  // namespace quillora
