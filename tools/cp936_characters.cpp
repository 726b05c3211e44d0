// Writes the code points of every character code page 936 encodes, one
// U+XXXX a line, to the file named: the list the caption face's subset is
// cut to. Usage: cp936_characters OUT
#include <cstdio>

#include "tools/cp936_repertoire.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: cp936_characters OUT\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  for (char32_t c : cp936_repertoire()) std::fprintf(out, "U+%04X\n", static_cast<unsigned>(c));
  return std::fclose(out) == 0 ? 0 : 1;
}
