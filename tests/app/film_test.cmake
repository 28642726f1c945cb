# A kept film made into a video in the app, on the game's own page, and saved through
# the desktop bridge into a Downloads folder of the test's own. The page is the game's,
# put together in the build tree with the test flag set before the modules load and the
# check that drives the Films tab through the game's console (with the film the browser
# export test records); configure_file makes an edit of a shipped file pack it again.
set(film_fixture "${PROJECT_SOURCE_DIR}/tests/browser/pages/film-export.js")
if(NOT EXISTS "${film_fixture}")
  message(WARNING "the app's film test needs the browser export test's film: ${film_fixture}")
  return()
endif()
set(film_page "${CMAKE_CURRENT_BINARY_DIR}/film-page")
file(GLOB_RECURSE film_page_files CONFIGURE_DEPENDS RELATIVE "${SKARVEL_PAGE_DIR}" "${SKARVEL_PAGE_DIR}/*")
list(REMOVE_ITEM film_page_files index.html)
foreach(f IN LISTS film_page_files)
  configure_file("${SKARVEL_PAGE_DIR}/${f}" "${film_page}/${f}" COPYONLY)
endforeach()
foreach(f test-flag.js check.js)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/film-page/${f}" "${film_page}/film-check/${f}" COPYONLY)
endforeach()
configure_file("${film_fixture}" "${film_page}/film-check/film-export.js" COPYONLY)
# The game's markup with the two scripts around the bridge's.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${SKARVEL_PAGE_DIR}/index.html")
file(READ "${SKARVEL_PAGE_DIR}/index.html" film_markup)
set(film_bridge "<script src=\"scripts/app.js\"></script>")
string(FIND "${film_markup}" "${film_bridge}" film_at)
if(film_at LESS 0)
  message(FATAL_ERROR "the film test's page: the game's markup no longer loads ${film_bridge}")
endif()
string(REPLACE "${film_bridge}"
  "<script src=\"film-check/test-flag.js\"></script>\n${film_bridge}\n<script type=\"module\" src=\"film-check/check.js\"></script>"
  film_markup "${film_markup}")
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/film-index.html" "${film_markup}")
configure_file("${CMAKE_CURRENT_BINARY_DIR}/film-index.html" "${film_page}/index.html" COPYONLY)
skarvel_pack_assets(skarvel_film_page_assets "${film_page}")
skarvel_executable(skarvel-film-fixture skarvel_film_page_assets "${CMAKE_CURRENT_LIST_DIR}/fixture_main.cpp")

add_test(NAME app.film_video
  COMMAND "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/film_video_test.mjs" "$<TARGET_FILE:skarvel-film-fixture>")
# The game's page in software rendering, the film's score rendered, then the film in real time.
set_tests_properties(app.film_video PROPERTIES TIMEOUT 540)
