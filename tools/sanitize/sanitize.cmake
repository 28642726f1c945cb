# The sanitizer build: SKARVEL_SANITIZE=address (AddressSanitizer with
# UndefinedBehaviorSanitizer) or thread (ThreadSanitizer). Included by the top
# CMakeLists before the areas that are to be instrumented; targets defined
# earlier (the build-time generators) keep plain flags.
#
# CTest runs every test with the options below (see sanitize_env.cmake.in):
# a finding stops the process with a failing status, and each instrumented
# process writes its report to <build>/sanitizer-reports/report.<pid>, which
# tools/test.sh checks after the run.
if(SKARVEL_SANITIZE STREQUAL "")
  return()
endif()

if(SKARVEL_SANITIZE STREQUAL "address")
  set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(SKARVEL_SANITIZE STREQUAL "thread")
  set(sanitize_flags -fsanitize=thread -fno-omit-frame-pointer)
else()
  message(FATAL_ERROR "SKARVEL_SANITIZE must be empty, \"address\" or \"thread\", not \"${SKARVEL_SANITIZE}\"")
endif()
# Not on the assembler sources: they only carry embedded bytes.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${sanitize_flags}>")
add_link_options(${sanitize_flags})

set(SKARVEL_SANITIZER_REPORTS "${CMAKE_BINARY_DIR}/sanitizer-reports")
set(SKARVEL_SANITIZE_DIR "${CMAKE_CURRENT_LIST_DIR}")
file(MAKE_DIRECTORY "${SKARVEL_SANITIZER_REPORTS}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/sanitize_env.cmake.in" "${CMAKE_BINARY_DIR}/sanitize_env.cmake" @ONLY)
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_BINARY_DIR}/sanitize_env.cmake")
