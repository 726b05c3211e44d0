#pragma once

#include <string>

namespace quillora {
// At start the folder of the program file becomes the current directory, on
// every desktop.

// Changes to the program's folder. The tests' logs (QUILLORA_PAINT_LOG,
// QUILLORA_CAPTION_LOG) are opened first, so a relative path names a file in
// the folder the user started in. Staying where it started, when the folder
// cannot be found or entered, is harmless: the program opens what it reads
// (its fonts and accessibility modules) by paths from program_folder().
void enter_program_folder();

#ifndef _WIN32
// The folder of the program file, ending in '/'; empty when it cannot be found.
std::string program_folder();
#endif

}  // namespace quillora
