# Writes OUT: a C++ file holding the page's static files as byte arrays.
# Called with -DSTATIC=dir -DASSETS=dir -DOUT=file.
# name, source file, content type (a "," stands for the "; " CMake lists cannot hold)
set(files "future.js|${STATIC}/future.js|text/javascript, charset=utf-8"
          "future.css|${STATIC}/future.css|text/css, charset=utf-8"
          "clock.png|${ASSETS}/clock.png|image/png"
          "clock@2x.png|${ASSETS}/clock@2x.png|image/png")
set(body "// Generated from future/static and assets at build time.\n#include \"future/static_files.h\"\n\n#include <array>\n\nnamespace {\n")
set(table "")
set(i 0)
foreach(entry ${files})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 name)
  list(GET fields 1 file)
  list(GET fields 2 type)
  string(REPLACE ", " "; " type "${type}")
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(APPEND body "const unsigned char file_${i}[] = {${hex}};\n")
  string(APPEND table "    StaticFile{\"/quillora/${name}\", \"${type}\", file_${i}},\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND body "const std::array<StaticFile, ${i}> FILES = {{\n${table}}};\n}  // namespace\n\n"
  "const StaticFile* find_static_file(std::string_view path) {\n"
  "  for (const StaticFile& f : FILES) {\n"
  "    if (f.path == path) return &f;\n"
  "  }\n"
  "  return nullptr;\n"
  "}\n")
file(WRITE "${OUT}.tmp" "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
