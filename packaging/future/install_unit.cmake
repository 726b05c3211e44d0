# Installs quillora-future@.service with ExecStart= naming the program under
# this install's prefix. Run by `cmake --install` (and CPack), which set
# CMAKE_INSTALL_PREFIX; the QUILLORA_* values come from the build.
foreach(dir BINDIR DOCDIR)
  if(IS_ABSOLUTE "${QUILLORA_${dir}}")
    set(${dir} "${QUILLORA_${dir}}")
  else()
    set(${dir} "${CMAKE_INSTALL_PREFIX}/${QUILLORA_${dir}}")
  endif()
endforeach()
# One work folder per prefix and staging root: two installs at once (a package
# and a test's prefix) never write each other's unit.
string(MD5 key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(unit "${QUILLORA_UNIT_WORK}/unit-${key}/quillora-future@.service")
configure_file("${QUILLORA_UNIT_IN}" "${unit}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE FILES "${unit}")
