# Screen readers on Linux: the tree a reader reads, how the program starts
# with and without one, and what Orca speaks. Each runs in its own X server
# and private session bus; none writes outside its scratch folder.
if(TARGET quillora AND TARGET a11y-atk)
  add_test(NAME a11y.tree COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/a11y/tree_test.sh $<TARGET_FILE:quillora>
                                  $<TARGET_FILE:quillora-headless>)
  add_test(NAME a11y.start COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/a11y/start_test.sh $<TARGET_FILE:quillora>)
  add_test(NAME a11y.orca COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/a11y/orca_test.sh $<TARGET_FILE:quillora>)
  set_tests_properties(a11y.tree a11y.start a11y.orca PROPERTIES LABELS gui RESOURCE_LOCK "screen_reader" TIMEOUT 300
                       SKIP_RETURN_CODE 77)
  # It may first wait for another lane's Orca (orca_test.sh).
  set_tests_properties(a11y.orca PROPERTIES TIMEOUT 600)
  # Orca and the program natively on Wayland under a headless compositor;
  # skipped where FLTK is 1.3 or sway is missing.
  add_test(NAME wayland.orca COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/wayland/orca_test.sh $<TARGET_FILE:quillora>)
  set_tests_properties(wayland.orca PROPERTIES LABELS "gui;system" RESOURCE_LOCK "screen_reader" TIMEOUT 600 SKIP_RETURN_CODE 77)
endif()
# The backend tells accessibility what changed and no more: ATK stays in its module.
add_test(NAME a11y.backend_without_atk
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/a11y/backend_without_atk.sh ${PROJECT_SOURCE_DIR})
# Which lines of Orca's log belong to a step, also in a run across midnight.
add_test(NAME a11y.orca_log COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/a11y/orca_log_test.sh)
set_tests_properties(a11y.orca_log PROPERTIES LABELS quick)
