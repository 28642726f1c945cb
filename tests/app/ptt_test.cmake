# Squad voice in the desktop app: the shipped scripts with a check page of their own,
# on WebKit's fake microphone, with the shell's microphone question answered by the
# fixture's hook. configure_file makes an edit of a shipped script pack it again.
set(ptt_page "${CMAKE_CURRENT_BINARY_DIR}/ptt-page")
file(GLOB_RECURSE ptt_scripts CONFIGURE_DEPENDS RELATIVE "${SKARVEL_PAGE_DIR}" "${SKARVEL_PAGE_DIR}/scripts/*.js")
foreach(f IN LISTS ptt_scripts ITEMS vendor/three.module.js)
  configure_file("${SKARVEL_PAGE_DIR}/${f}" "${ptt_page}/${f}" COPYONLY)
endforeach()
foreach(f index.html ptt-check/check.js)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/ptt-page/${f}" "${ptt_page}/${f}" COPYONLY)
endforeach()
skarvel_pack_assets(skarvel_ptt_page_assets "${ptt_page}")
skarvel_executable(skarvel-ptt-fixture skarvel_ptt_page_assets "${CMAKE_CURRENT_LIST_DIR}/fixture_main.cpp")

add_test(NAME app.ptt
  COMMAND "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/ptt_test.mjs" "$<TARGET_FILE:skarvel-ptt-fixture>")
set_tests_properties(app.ptt PROPERTIES TIMEOUT 240)
