# The page's commands in the built app under a virtual display.
set(commands_app_dir "${CMAKE_CURRENT_LIST_DIR}")
skarvel_pack_assets(skarvel_commands_page_assets "${commands_app_dir}/commands-page")
skarvel_executable(skarvel-commands-fixture skarvel_commands_page_assets "${commands_app_dir}/fixture_main.cpp")
add_test(NAME app.commands
  COMMAND "${NODE}" "${commands_app_dir}/commands_test.mjs" "$<TARGET_FILE:skarvel-commands-fixture>")
set_tests_properties(app.commands PROPERTIES TIMEOUT 120)
