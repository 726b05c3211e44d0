# The web page through the real programs: its systemd unit, chromium at two widths
# with an accessibility scan, and the desktop program's 未来 button end to end
# through nginx and chromium. Programs that are not installed make a skip.
if(TARGET quillora-future)
  add_test(NAME web.systemd_unit
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/systemd_unit_test.sh
            ${PROJECT_SOURCE_DIR}/packaging/future/quillora-future.service $<TARGET_FILE:quillora-future>)
  set_tests_properties(web.systemd_unit PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)

  add_test(NAME web.browser
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/browser/browser_test.sh $<TARGET_FILE:quillora-future>
            ${CMAKE_BINARY_DIR}/screenshots)
  set_tests_properties(web.browser PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 300 SKIP_RETURN_CODE 77)

  add_test(NAME web.local_time
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/local_time_test.sh $<TARGET_FILE:quillora-future> $<TARGET_FILE:quillora-headless>)
  set_tests_properties(web.local_time PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
if(TARGET quillora-future AND TARGET quillora)
  add_test(NAME web.desktop_to_page
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/future_e2e_test.sh linux $<TARGET_FILE:quillora>
            $<TARGET_FILE:quillora-headless> $<TARGET_FILE:quillora-future> ${QUILLORA_HOST} ${CMAKE_BINARY_DIR}/screenshots)
  set_tests_properties(web.desktop_to_page PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
# The Windows program under Wine: ShellExecute goes through winebrowser to the
# same xdg-open. windows_why (app_tests.cmake) says why there is no .exe.
if(TARGET quillora-future)
  add_test(NAME web.windows_to_page
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/future_e2e_test.sh windows "${QUILLORA_WINDOWS_EXE}"
            $<TARGET_FILE:quillora-headless> $<TARGET_FILE:quillora-future> ${QUILLORA_HOST}
            ${CMAKE_BINARY_DIR}/wine/screenshots "${windows_why}")
  set_tests_properties(web.windows_to_page PROPERTIES LABELS gui RUN_SERIAL TRUE TIMEOUT 400 SKIP_RETURN_CODE 77)
endif()
