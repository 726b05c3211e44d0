quillora_test(app_test app/app_fixture.cpp app/pages_test.cpp app/counting_test.cpp ui/toolkit_model_test.cpp
              ui/stacking_test.cpp)
target_link_libraries(app_test PRIVATE quillora_app quillora_headless)

if(TARGET quillora_a11y)
  quillora_test(accessible_facts_test app/app_fixture.cpp ui/accessible_facts_test.cpp)
  target_link_libraries(accessible_facts_test PRIVATE quillora_app quillora_headless quillora_a11y)
endif()

quillora_test(command_line_test app/command_line_test.cpp)
target_link_libraries(command_line_test PRIVATE quillora_command_line)

add_test(NAME headless.command_line
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/headless/command_line_test.sh $<TARGET_FILE:quillora-headless> ${PROJECT_VERSION})

add_test(NAME headless.sessions
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/headless/run_sessions.sh $<TARGET_FILE:quillora-headless>
          ${CMAKE_CURRENT_SOURCE_DIR}/headless)

if(TARGET quillora_fltk)
  # FLTK measures text only with a display: the suite runs in its own Xvfb.
  add_executable(caption_font_test ui/fltk/caption_font_test.cpp)
  target_include_directories(caption_font_test PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(caption_font_test PRIVATE quillora_app quillora_fltk GTest::gtest GTest::gtest_main)
  quillora_literals(caption_font_test GBK)
  add_test(NAME x11.caption_font COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/x11/with_xvfb.sh $<TARGET_FILE:caption_font_test>)
  set_tests_properties(x11.caption_font PROPERTIES LABELS gui TIMEOUT 120)
endif()
if(TARGET quillora)
  add_test(NAME x11.desktop
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/x11/desktop_test.sh $<TARGET_FILE:quillora>
            $<TARGET_FILE:quillora-headless> ${CMAKE_BINARY_DIR}/screenshots)
  set_tests_properties(x11.desktop PROPERTIES LABELS gui TIMEOUT 120)
  # The same program on screens scaled by 150 % and 200 % (Xft.dpi).
  foreach(dpi 144 192)
    add_test(NAME x11.scaled_${dpi}
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/x11/desktop_test.sh $<TARGET_FILE:quillora>
              $<TARGET_FILE:quillora-headless> ${CMAKE_BINARY_DIR}/screenshots ${dpi})
    set_tests_properties(x11.scaled_${dpi} PROPERTIES LABELS gui TIMEOUT 180)
  endforeach()
  # Natively on Wayland (FLTK 1.4) under a headless compositor with no X
  # server, at 100 % and 200 %; skipped where FLTK is 1.3 or sway is missing.
  foreach(scale 1 2)
    add_test(NAME wayland.desktop_${scale}x
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wayland/desktop_test.sh $<TARGET_FILE:quillora>
              $<TARGET_FILE:quillora-headless> ${CMAKE_BINARY_DIR}/screenshots ${scale})
    set_tests_properties(wayland.desktop_${scale}x PROPERTIES LABELS "gui;system" TIMEOUT 180
                         SKIP_RETURN_CODE 77)
  endforeach()
  # The same by pointer, at 200 %, and 未来 asking the browser for the page.
  add_test(NAME wayland.pointer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wayland/pointer_test.sh $<TARGET_FILE:quillora> ${QUILLORA_HOST}
            ${CMAKE_BINARY_DIR}/screenshots 2)
  set_tests_properties(wayland.pointer PROPERTIES LABELS "gui;system" TIMEOUT 120
                       SKIP_RETURN_CODE 77)
  # Under a headless GNOME Shell, started from the desktop file as its launcher
  # does; skipped where FLTK is 1.3 or the shell is missing. One shell at a
  # time: each renders in software on the processor.
  foreach(scale 1 2)
    add_test(NAME wayland.gnome_${scale}x
      COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wayland/gnome_test.sh $<TARGET_FILE:quillora>
              $<TARGET_FILE:quillora-headless> ${CMAKE_BINARY_DIR}/screenshots
              ${PROJECT_SOURCE_DIR}/packaging/linux/${QUILLORA_APP_ID}.desktop ${scale})
    set_tests_properties(wayland.gnome_${scale}x PROPERTIES LABELS "gui;system" TIMEOUT 180
                         SKIP_RETURN_CODE 77 RESOURCE_LOCK "desktop_shell")
  endforeach()
  # Under KWin, nested in a headless sway, started from the desktop file too.
  add_test(NAME wayland.kwin
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wayland/kwin_test.sh $<TARGET_FILE:quillora>
            $<TARGET_FILE:quillora-headless> ${CMAKE_BINARY_DIR}/screenshots
            ${PROJECT_SOURCE_DIR}/packaging/linux/${QUILLORA_APP_ID}.desktop)
  set_tests_properties(wayland.kwin PROPERTIES LABELS "gui;system" TIMEOUT 180
                       SKIP_RETURN_CODE 77 RESOURCE_LOCK "desktop_shell")
  # The clock through a change of time zone (its minutes idle and busy: x11.ticks).
  add_test(NAME x11.time_zone COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/x11/zone_test.sh $<TARGET_FILE:quillora>
                                      ${CMAKE_BINARY_DIR}/ticks)
  set_tests_properties(x11.time_zone PROPERTIES LABELS gui TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()

# The Windows program under Wine: the .exe this build cross-compiled, or a
# skip that says why there is none.
if(NOT QUILLORA_WINDOWS)
  set(windows_why "the Windows cross-build is off (QUILLORA_WINDOWS=OFF)")
elseif(NOT QUILLORA_MINGW_CXX)
  set(windows_why "MinGW-w64 (x86_64-w64-mingw32-g++-posix) was not found when this build was configured")
else()
  set(windows_why "")
endif()
add_test(NAME wine.windows
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/wine_test.sh "${QUILLORA_WINDOWS_EXE}" "${QUILLORA_WINDOWS_PROBE}"
          ${CMAKE_BINARY_DIR}/wine "${windows_why}")
set_tests_properties(wine.windows PROPERTIES LABELS gui RESOURCE_LOCK "wine" TIMEOUT 450 SKIP_RETURN_CODE 77)
# Both programs' clocks through the same idle and busy minutes (the Windows
# one left out, and said why, where this build made none).
if(TARGET quillora)
  add_test(NAME x11.ticks COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/x11/tick_test.sh $<TARGET_FILE:quillora>
                                  ${CMAKE_BINARY_DIR}/ticks 60 "${QUILLORA_WINDOWS_EXE}" "${QUILLORA_WINDOWS_PROBE}"
                                  "${windows_why}")
  set_tests_properties(x11.ticks PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 420)
endif()
# What a screen reader gets from the window (MSAA), in the program's process and from another.
add_test(NAME wine.msaa
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/msaa_test.sh "${QUILLORA_WINDOWS_MSAA_PROBE}" "${QUILLORA_WINDOWS_EXE}"
          "${QUILLORA_WINDOWS_PROBE}" ${CMAKE_BINARY_DIR}/wine "${windows_why}")
set_tests_properties(wine.msaa PROPERTIES LABELS gui RESOURCE_LOCK "wine" TIMEOUT 300 SKIP_RETURN_CODE 77)
# The code page conversion cases on the Win32 API's converter.
add_test(NAME wine.codepage
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wine/codepage_test.sh "${QUILLORA_WINDOWS_CODEPAGE_PROBE}"
          ${CMAKE_BINARY_DIR}/wine "${windows_why}")
set_tests_properties(wine.codepage PROPERTIES LABELS gui RESOURCE_LOCK "wine" TIMEOUT 180 SKIP_RETURN_CODE 77)

quillora_test(picture_test ui/picture_test.cpp)
target_link_libraries(picture_test PRIVATE quillora_pictures)

# Every control name the program's sources use is in the design (read from the sources).
quillora_test(design_names_test app/design_names_test.cpp)
target_link_libraries(design_names_test PRIVATE quillora_app)
target_compile_definitions(design_names_test PRIVATE QUILLORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
