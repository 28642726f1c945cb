# The GStreamer plug-in the web view's process loads (see media_plugins.h):
# built as a module, without the sanitizers (a process that is not sanitized
# loads it), and embedded in the shell. Without GStreamer's headers the shell
# goes without it.
pkg_check_modules(SKV_GLIB REQUIRED IMPORTED_TARGET glib-2.0)
add_executable(skarvel_media_plugins_test "${CMAKE_CURRENT_LIST_DIR}/media_plugins_test.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/media_plugins.cpp")
target_include_directories(skarvel_media_plugins_test PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(skarvel_media_plugins_test PRIVATE PkgConfig::SKV_GLIB GTest::gtest_main)
gtest_discover_tests(skarvel_media_plugins_test)

pkg_check_modules(SKV_GST IMPORTED_TARGET gstreamer-1.0)
if(NOT SKV_GST_FOUND)
  message(STATUS "No GStreamer headers: on a GStreamer before 1.24 the desktop view records videos without a picture")
  return()
endif()
set(flip_dir "${CMAKE_CURRENT_BINARY_DIR}/gst")
add_library(skarvel_video_flip MODULE "${CMAKE_CURRENT_LIST_DIR}/video_flip_plugin.cpp")
target_link_libraries(skarvel_video_flip PRIVATE PkgConfig::SKV_GST)
set_target_properties(skarvel_video_flip PROPERTIES
  LIBRARY_OUTPUT_DIRECTORY "${flip_dir}" OUTPUT_NAME gstskarvelvideoflip PREFIX "lib" SUFFIX ".so"
  COMPILE_OPTIONS "-Wall;-Wextra" LINK_OPTIONS "")
set(flip_so "${flip_dir}/libgstskarvelvideoflip.so")
set(flip_asm "${CMAKE_CURRENT_BINARY_DIR}/generated/video_flip_plugin.S")
file(CONFIGURE OUTPUT "${flip_asm}" CONTENT [[
# The GStreamer plug-in file, embedded as built (written by webview/media.cmake).
  .section .rodata.skarvel_video_flip,"a"
  .balign 16
  .globl skarvel_video_flip_plugin, skarvel_video_flip_plugin_end
skarvel_video_flip_plugin:
  .incbin "@flip_so@"
skarvel_video_flip_plugin_end:
  .byte 0
  .section .note.GNU-stack,"",@progbits
]] @ONLY)
set_source_files_properties("${flip_asm}" PROPERTIES OBJECT_DEPENDS "${flip_so}")
target_sources(skarvel_webview PRIVATE "${flip_asm}")
add_dependencies(skarvel_webview skarvel_video_flip)
target_compile_definitions(skarvel_webview PRIVATE SKARVEL_VIDEO_FLIP_PLUGIN=1)

# The built plug-in loaded by GStreamer itself.
add_executable(skarvel_video_flip_test "${CMAKE_CURRENT_LIST_DIR}/video_flip_plugin_test.cpp")
target_link_libraries(skarvel_video_flip_test PRIVATE PkgConfig::SKV_GST GTest::gtest_main)
target_compile_definitions(skarvel_video_flip_test PRIVATE SKARVEL_VIDEO_FLIP_DIR="${flip_dir}")
add_dependencies(skarvel_video_flip_test skarvel_video_flip)
gtest_discover_tests(skarvel_video_flip_test)
