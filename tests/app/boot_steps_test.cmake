# The start-up steps line: on a fixture page that records steps with the game's
# own timer (sound, hostile, and without the setting), and on the game's page.
set(boot_page "${CMAKE_CURRENT_BINARY_DIR}/boot-page")
foreach(f index.html scripts/boot-check.js)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/boot-page/${f}" "${boot_page}/${f}" COPYONLY)
endforeach()
configure_file("${SKARVEL_PAGE_DIR}/scripts/core/steps.js" "${boot_page}/scripts/core/steps.js" COPYONLY)
skarvel_pack_assets(skarvel_boot_page_assets "${boot_page}")
skarvel_executable(skarvel-boot-fixture skarvel_boot_page_assets "${CMAKE_CURRENT_LIST_DIR}/fixture_main.cpp")

add_test(NAME app.boot_steps
  COMMAND "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/boot_steps_test.mjs" fixture "$<TARGET_FILE:skarvel-boot-fixture>")
set_tests_properties(app.boot_steps PROPERTIES TIMEOUT 180)
add_test(NAME app.boot_steps_game
  COMMAND "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/boot_steps_test.mjs" game "$<TARGET_FILE:skarvel>")
# The game's page reaches its home screen in software rendering; the shell gives up after 300 s.
set_tests_properties(app.boot_steps_game PROPERTIES TIMEOUT 420)
