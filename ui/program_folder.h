#pragma once

namespace quillora {
// At start the folder of the program file becomes the current directory, on
// every desktop.

// Changes to the program's folder. The tests' logs (QUILLORA_PAINT_LOG,
// QUILLORA_CAPTION_LOG) are opened first, so a relative path names a file in
// the folder the user started in. Staying where it started, when the folder
// cannot be found or entered, is harmless: the program reads no files.
void enter_program_folder();

}  // namespace quillora
