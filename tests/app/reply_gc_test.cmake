# Answers to the page's calls while the shell's script engine collects all the time.
skarvel_pack_assets(skarvel_reply_gc_page_assets "${CMAKE_CURRENT_LIST_DIR}/reply-gc-page")
skarvel_executable(skarvel-reply-gc-fixture skarvel_reply_gc_page_assets "${CMAKE_CURRENT_LIST_DIR}/fixture_main.cpp")
add_test(NAME app.reply_gc
  COMMAND "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/reply_gc_test.mjs" "$<TARGET_FILE:skarvel-reply-gc-fixture>")
set_tests_properties(app.reply_gc PROPERTIES TIMEOUT 600)
