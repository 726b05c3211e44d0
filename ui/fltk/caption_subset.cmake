# The caption face cut down to the characters code page 936 encodes, made from
# Debian's installed Noto Sans Mono CJK SC: the same glyphs, hints and metrics
# under a family of its own, with a third of the glyphs, so the start opens it
# faster and Xft's tables per size are a third as large. Made in the program's
# font folder (build/share/quillora/fonts in the build tree) and installed in
# it, never among the system's fonts: the program adds the folder to its own
# fontconfig, and no other program lists the face.
# Without python3-fonttools or the face the program draws in the full face.
set(QUILLORA_CAPTION_SOURCE_FONT /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
    CACHE FILEPATH "Font collection the caption subset is cut from")
set(QUILLORA_CAPTION_SUBSET_FAMILY "Quillora Sans Mono CJK SC")  # as in ui/fltk/caption_font.h
set(QUILLORA_CAPTION_SUBSET "" CACHE INTERNAL "The caption subset's path in the build tree, if made")
execute_process(COMMAND /usr/bin/python3 -c "import fontTools.subset" RESULT_VARIABLE no_fonttools
                OUTPUT_QUIET ERROR_QUIET)
if(no_fonttools OR NOT EXISTS ${QUILLORA_CAPTION_SOURCE_FONT})
  message(STATUS "Caption subset not made (python3-fonttools or ${QUILLORA_CAPTION_SOURCE_FONT} missing): "
                 "the program draws captions in the full face")
  add_custom_target(quillora_caption_subset)  # so that the package command may always name it
  return()
endif()
add_executable(cp936_characters ${PROJECT_SOURCE_DIR}/tools/cp936_characters.cpp)
target_include_directories(cp936_characters PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(cp936_characters PRIVATE quillora_text)
set(QUILLORA_CAPTION_SUBSET ${PROJECT_BINARY_DIR}/${QUILLORA_FONT_SUBDIR}/QuilloraSansMonoCJKSC-Regular.otf CACHE INTERNAL "")
set(codepoints ${CMAKE_CURRENT_BINARY_DIR}/cp936_codepoints.txt)
add_custom_command(OUTPUT ${codepoints} COMMAND cp936_characters ${codepoints} DEPENDS cp936_characters VERBATIM)
add_custom_command(
  OUTPUT ${QUILLORA_CAPTION_SUBSET}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/${QUILLORA_FONT_SUBDIR}
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/scripts/caption_font_subset.py ${QUILLORA_CAPTION_SOURCE_FONT}
          "Noto Sans Mono CJK SC" ${codepoints} ${QUILLORA_CAPTION_SUBSET} ${QUILLORA_CAPTION_SUBSET_FAMILY}
  # fontconfig's cache of the folder, so that a program run from here does not
  # read the face at every start to learn what it holds (not fatal: it then does).
  COMMAND sh -c "fc-cache \"$1\" || true" sh ${PROJECT_BINARY_DIR}/${QUILLORA_FONT_SUBDIR}
  DEPENDS ${codepoints} ${PROJECT_SOURCE_DIR}/scripts/caption_font_subset.py ${QUILLORA_CAPTION_SOURCE_FONT}
  COMMENT "Cutting the caption face to code page 936" VERBATIM)
add_custom_target(quillora_caption_subset ALL DEPENDS ${QUILLORA_CAPTION_SUBSET})
# Not a dependency of the program: cutting takes half a minute, which the run
# command's first build does not wait for (the program then uses the full
# face). The package command names this target itself; an install after the
# run command alone installs the rest, and the program draws in the full face.
install(FILES ${QUILLORA_CAPTION_SUBSET} DESTINATION ${QUILLORA_FONT_SUBDIR}
        COMPONENT desktop OPTIONAL)
