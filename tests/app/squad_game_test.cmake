# The squad game on the game's own page: several apps on one loopback relay, each on the
# shipped page with the test flag and a small driver the test steers. The page is put
# together in the build tree (every shipped file as it is, the driver's two scripts added
# to the page's markup); configure_file makes an edit of a shipped file re-run the packing.
if(NOT TARGET skarvel-relay)
  return()
endif()
set(squad_page "${CMAKE_CURRENT_BINARY_DIR}/squad-game-page")
file(GLOB_RECURSE squad_files RELATIVE "${SKARVEL_PAGE_DIR}" CONFIGURE_DEPENDS "${SKARVEL_PAGE_DIR}/*")
list(REMOVE_ITEM squad_files index.html)
foreach(f ${squad_files})
  configure_file("${SKARVEL_PAGE_DIR}/${f}" "${squad_page}/${f}" COPYONLY)
endforeach()
foreach(f test-flag.js drive.js)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/squad-game-page/${f}" "${squad_page}/squad-drive/${f}" COPYONLY)
endforeach()
# Both are read before the game's modules run (those wait for the whole document).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${SKARVEL_PAGE_DIR}/index.html")
file(READ "${SKARVEL_PAGE_DIR}/index.html" squad_markup)
string(REPLACE "</body>"
  "<script src=\"squad-drive/test-flag.js\"></script>\n<script type=\"module\" src=\"squad-drive/drive.js\"></script>\n</body>"
  squad_markup "${squad_markup}")
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/squad-game-index.html" "${squad_markup}")
configure_file("${CMAKE_CURRENT_BINARY_DIR}/squad-game-index.html" "${squad_page}/index.html" COPYONLY)
skarvel_pack_assets(skarvel_squad_game_assets "${squad_page}")
# The link fixture's shell: rooms over QUIC on loopback through the test's relay, commands by file.
skarvel_executable(skarvel-squad-game-fixture skarvel_squad_game_assets "${CMAKE_CURRENT_LIST_DIR}/link_main.cpp")
target_link_libraries(skarvel-squad-game-fixture PRIVATE skarvel_room skarvel_net)

add_test(NAME app.squad_game
  COMMAND "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/squad_game_test.mjs"
          "$<TARGET_FILE:skarvel-squad-game-fixture>" "$<TARGET_FILE:skarvel-relay>")
# Three apps booting the game page in software rendering beside each other take most of it;
# a game cut short by the web engine's page process crashing is played once more.
set_tests_properties(app.squad_game PROPERTIES TIMEOUT 900)
