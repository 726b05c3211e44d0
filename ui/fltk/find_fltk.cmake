# Debian's FLTK CMake package names fluid, which is packaged apart: find the
# library and headers directly.
find_path(FLTK_INCLUDE FL/Fl.H REQUIRED)
find_library(FLTK_LIBRARY fltk REQUIRED)
# FLTK 1.4's headers include Cairo's, found through FLTK's own flags (only
# their folders: the rest are for building FLTK itself).
set(FLTK_SYSTEM_INCLUDES "")
find_program(FLTK_CONFIG fltk-config)
if(FLTK_CONFIG)
  execute_process(COMMAND ${FLTK_CONFIG} --api-version OUTPUT_VARIABLE fltk_api OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(fltk_api VERSION_GREATER_EQUAL 1.4)
    set_property(GLOBAL PROPERTY QUILLORA_FLTK_WAYLAND TRUE)  # for the package's Depends
    execute_process(COMMAND ${FLTK_CONFIG} --cxxflags OUTPUT_VARIABLE fltk_cxxflags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(fltk_cxxflags UNIX_COMMAND "${fltk_cxxflags}")
    foreach(flag IN LISTS fltk_cxxflags)
      if(flag MATCHES "^-I(.+)")
        list(APPEND FLTK_SYSTEM_INCLUDES ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endif()
endif()
