# The page's commands in the built app under a virtual display.
set(commands_app_dir "${CMAKE_CURRENT_LIST_DIR}")
skarvel_pack_assets(skarvel_commands_page_assets "${commands_app_dir}/commands-page")
skarvel_executable(skarvel-commands-fixture skarvel_commands_page_assets "${commands_app_dir}/fixture_main.cpp")
add_test(NAME app.commands
  COMMAND "${NODE}" "${commands_app_dir}/commands_test.mjs" "$<TARGET_FILE:skarvel-commands-fixture>")
set_tests_properties(app.commands PROPERTIES TIMEOUT 120)

# The bridge under hostile calls: huge argument objects and lone surrogate halves.
skarvel_pack_assets(skarvel_bridge_page_assets "${commands_app_dir}/bridge-page")
skarvel_executable(skarvel-bridge-fixture skarvel_bridge_page_assets "${commands_app_dir}/fixture_main.cpp")
add_test(NAME app.bridge
  COMMAND "${NODE}" "${commands_app_dir}/bridge_test.mjs" "$<TARGET_FILE:skarvel-bridge-fixture>")
set_tests_properties(app.bridge PROPERTIES TIMEOUT 300)
