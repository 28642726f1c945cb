# The page's commands in the built app under a virtual display. Included at
# the end of src/main by commands.cmake, once the shell's helpers exist.
if(NOT TARGET skarvel_shell OR NOT COMMAND skarvel_executable OR NOT EXISTS "${CMAKE_CURRENT_LIST_DIR}/fixture_main.cpp")
  return()
endif()
set(commands_app_dir "${CMAKE_CURRENT_LIST_DIR}")
skarvel_pack_assets(skarvel_commands_page_assets "${commands_app_dir}/commands-page")
skarvel_executable(skarvel-commands-fixture skarvel_commands_page_assets "${commands_app_dir}/fixture_main.cpp")
find_program(SKARVEL_NODE node)
if(SKARVEL_NODE)
  add_test(NAME app.commands
    COMMAND "${SKARVEL_NODE}" "${commands_app_dir}/commands_test.mjs" "$<TARGET_FILE:skarvel-commands-fixture>")
  set_tests_properties(app.commands PROPERTIES TIMEOUT 120)
endif()
