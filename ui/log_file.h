#pragma once
// The files the tests' debug logs go to, named by environment variables.
#include <cstdio>

namespace quillora {

// The file the environment variable names, opened to append (bytes as
// written, no CR added); nullptr when it is unset, empty or cannot be opened.
// A relative name is taken from the current directory: the logs are opened
// before the program changes it (ui/program_folder.h).
std::FILE* open_log_file(const char* variable);

}  // namespace quillora
