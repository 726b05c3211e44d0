# The web page through the real programs: its systemd unit, chromium at two widths
# with an accessibility scan, and the desktop program's 未来 button end to end
# through nginx and chromium. Programs that are not installed make a skip.
if(TARGET quillora-future)
  add_test(NAME web.systemd_unit
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/systemd_unit_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(web.systemd_unit PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)

  add_test(NAME web.browser
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/browser/browser_test.sh $<TARGET_FILE:quillora-future>
            ${CMAKE_BINARY_DIR}/screenshots)
  set_tests_properties(web.browser PROPERTIES LABELS gui RESOURCE_LOCK "browser" TIMEOUT 300 SKIP_RETURN_CODE 77)

  add_test(NAME web.local_time
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/local_time_test.sh $<TARGET_FILE:quillora-future> $<TARGET_FILE:quillora-headless>)
  set_tests_properties(web.local_time PROPERTIES LABELS gui TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
if(TARGET quillora-future AND TARGET quillora)
  add_test(NAME web.desktop_to_page
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/future_e2e_test.sh linux $<TARGET_FILE:quillora>
            $<TARGET_FILE:quillora-headless> $<TARGET_FILE:quillora-future> ${QUILLORA_HOST} ${CMAKE_BINARY_DIR}/screenshots)
  set_tests_properties(web.desktop_to_page PROPERTIES LABELS gui RESOURCE_LOCK "browser" TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
# The Windows program under Wine: ShellExecute goes through winebrowser to the
# same xdg-open. windows_why (app_tests.cmake) says why there is no .exe.
if(TARGET quillora-future)
  add_test(NAME web.windows_to_page
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/future_e2e_test.sh windows "${QUILLORA_WINDOWS_EXE}"
            $<TARGET_FILE:quillora-headless> $<TARGET_FILE:quillora-future> ${QUILLORA_HOST}
            ${CMAKE_BINARY_DIR}/wine/screenshots "${windows_why}")
  set_tests_properties(web.windows_to_page PROPERTIES LABELS gui RESOURCE_LOCK "wine;browser" TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()
# The shipped nginx site in front of two instances: host names, challenge,
# error pages, limits and logs; and the faults it is built to survive.
if(TARGET quillora-future)
  add_test(NAME web.nginx_site
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/nginx_site_test.sh $<TARGET_FILE:quillora-future>)
  set_tests_properties(web.nginx_site PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()
if(TARGET quillora-future)
  add_test(NAME web.failover
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/failover_test.sh $<TARGET_FILE:quillora-future>)
  set_tests_properties(web.failover PROPERTIES RUN_SERIAL TRUE TIMEOUT 180 SKIP_RETURN_CODE 77)
endif()
if(TARGET quillora-future)
  add_test(NAME web.socket_activation
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/socket_activation_test.sh $<TARGET_FILE:quillora-future>)
  set_tests_properties(web.socket_activation PROPERTIES RUN_SERIAL TRUE TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
if(TARGET quillora-future)
  # It runs scripts/run-future.sh on this build folder (configure and build are no-ops).
  add_test(NAME web.run_future_port_taken
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run_future_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(web.run_future_port_taken PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
if(TARGET quillora-future)
  add_test(NAME web.maintainer_scripts
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/maintainer_scripts_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(web.maintainer_scripts PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
endif()
if(TARGET quillora-future)
  add_test(NAME web.deploy_steps
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/deploy_steps_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(web.deploy_steps PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
endif()
