# The page's commands: the command table, saving films and updates.
# Included by src/main/CMakeLists.txt.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)  # Ed25519 and BLAKE2b-512 for minisign
pkg_check_modules(SKARVEL_LIBCURL REQUIRED IMPORTED_TARGET libcurl)

set(commands_dir "${CMAKE_CURRENT_LIST_DIR}")
add_library(skarvel_commands STATIC
  "${commands_dir}/commands.cpp"
  "${commands_dir}/save_file.cpp"
  "${commands_dir}/downloads.cpp"
  "${commands_dir}/update/version.cpp"
  "${commands_dir}/update/minisign.cpp"
  "${commands_dir}/update/http.cpp"
  "${commands_dir}/update/manifest.cpp"
  "${commands_dir}/update/install.cpp"
  "${commands_dir}/update/updater.cpp"
  "${commands_dir}/update/update_commands.cpp")
target_include_directories(skarvel_commands PUBLIC "${commands_dir}")
target_compile_definitions(skarvel_commands PUBLIC ASIO_STANDALONE)
target_link_libraries(skarvel_commands
  PUBLIC nlohmann_json::nlohmann_json Threads::Threads skarvel_room
  PRIVATE PkgConfig::SKARVEL_LIBCURL OpenSSL::Crypto)

# Tests of the commands and of saving films.
add_executable(skarvel_commands_test
  "${commands_dir}/commands_test.cpp"
  "${commands_dir}/save_file_test.cpp"
  "${commands_dir}/downloads_test.cpp")
target_link_libraries(skarvel_commands_test PRIVATE skarvel_commands GTest::gtest_main)
gtest_discover_tests(skarvel_commands_test DISCOVERY_TIMEOUT 30)

# Tests of the updater, against an HTTPS server on loopback with a test
# certificate authority and packages signed by minisign, all made at test time.
find_program(SKARVEL_NODE node REQUIRED)
find_program(SKARVEL_OPENSSL openssl REQUIRED)
find_program(SKARVEL_MINISIGN minisign REQUIRED)
set(update_tests_dir "${PROJECT_SOURCE_DIR}/tests/update")
add_executable(skarvel_update_marker "${update_tests_dir}/marker_program.cpp")
add_executable(skarvel_update_probe "${update_tests_dir}/install_probe.cpp")
target_link_libraries(skarvel_update_probe PRIVATE skarvel_commands)
add_executable(skarvel_update_test
  "${update_tests_dir}/version_test.cpp"
  "${update_tests_dir}/minisign_test.cpp"
  "${update_tests_dir}/manifest_test.cpp"
  "${update_tests_dir}/https_fixture.cpp"
  "${update_tests_dir}/updates_test.cpp")
target_include_directories(skarvel_update_test PRIVATE "${update_tests_dir}")
target_link_libraries(skarvel_update_test PRIVATE skarvel_commands GTest::gtest_main)
add_dependencies(skarvel_update_test skarvel_update_marker skarvel_update_probe)
target_compile_definitions(skarvel_update_test PRIVATE
  SKARVEL_NODE="${SKARVEL_NODE}"
  SKARVEL_OPENSSL="${SKARVEL_OPENSSL}"
  SKARVEL_MINISIGN="${SKARVEL_MINISIGN}"
  SKARVEL_TEST_SERVER="${update_tests_dir}/server.mjs"
  SKARVEL_MARKER_PROGRAM="$<TARGET_FILE:skarvel_update_marker>"
  SKARVEL_INSTALL_PROBE="$<TARGET_FILE:skarvel_update_probe>")
gtest_discover_tests(skarvel_update_test DISCOVERY_TIMEOUT 30)
