# The window on screens smaller and larger than its configured size, with and without panels.
skarvel_pack_assets(skarvel_window_page_assets "${CMAKE_CURRENT_LIST_DIR}/window-page")
skarvel_executable(skarvel-window-fixture skarvel_window_page_assets "${CMAKE_CURRENT_LIST_DIR}/fixture_main.cpp")
add_test(NAME app.window_fit
  COMMAND "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/window_fit_test.mjs" "$<TARGET_FILE:skarvel-window-fixture>")
set_tests_properties(app.window_fit PROPERTIES TIMEOUT 300)

# The placement rule itself, on work areas no test display can give.
add_executable(skarvel_window_fit_test "${PROJECT_SOURCE_DIR}/src/main/webview/window_fit_test.cpp")
target_include_directories(skarvel_window_fit_test PRIVATE "${PROJECT_SOURCE_DIR}/src/main")
target_link_libraries(skarvel_window_fit_test PRIVATE GTest::gtest_main)
gtest_discover_tests(skarvel_window_fit_test TEST_PREFIX "app.window_fit.")
