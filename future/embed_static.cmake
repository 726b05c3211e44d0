# Writes OUT: a C++ file holding the page's static files as byte arrays.
# Called with -DSTATIC=dir -DASSETS=dir -DOUT=file.
# paths (space-separated), source file, content type (a "," stands for the "; " CMake lists cannot hold)
set(files "/quillora/future.js|${STATIC}/future.js|text/javascript, charset=utf-8"
          "/quillora/future.css|${STATIC}/future.css|text/css, charset=utf-8"
          # The clock is the page's icon too, where browsers look for one unasked.
          "/quillora/clock.png /favicon.ico|${ASSETS}/clock.png|image/png"
          "/quillora/clock@2x.png|${ASSETS}/clock@2x.png|image/png")
set(body "// Generated from future/static and assets at build time.\n#include \"future/static_files.h\"\n\n#include <array>\n\nnamespace quillora {\nnamespace {\n")
set(table "")
set(i 0)
set(count 0)
foreach(entry ${files})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 paths)
  list(GET fields 1 file)
  list(GET fields 2 type)
  string(REPLACE ", " "; " type "${type}")
  file(READ "${file}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(APPEND body "const unsigned char file_${i}[] = {${hex}};\n")
  string(REPLACE " " ";" paths "${paths}")
  foreach(path ${paths})
    string(APPEND table "    StaticFile{\"${path}\", \"${type}\", file_${i}},\n")
    math(EXPR count "${count} + 1")
  endforeach()
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND body "const std::array<StaticFile, ${count}> FILES = {{\n${table}}};\n}  // namespace\n\n"
  "const StaticFile* find_static_file(std::string_view path) {\n"
  "  for (const StaticFile& f : FILES) {\n"
  "    if (f.path == path) return &f;\n"
  "  }\n"
  "  return nullptr;\n"
  "}\n"
  "}  // namespace quillora\n")
file(WRITE "${OUT}.tmp" "${body}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
