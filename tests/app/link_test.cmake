# Squads of the built app: four of them (and a fifth) on one loopback relay,
# each on a fixture page that holds the desktop bridge and the squad link
# exactly as the game page ships them. The page is put together in the build
# tree; configure_file makes an edit of a shipped script re-run the packing.
if(NOT TARGET skarvel-relay)
  return()
endif()
set(link_page "${CMAKE_CURRENT_BINARY_DIR}/link-page")
foreach(f index.html scripts/link.js)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/link-page/${f}" "${link_page}/${f}" COPYONLY)
endforeach()
foreach(f scripts/app.js scripts/net/room.js scripts/core/math.js vendor/three.module.js)
  configure_file("${SKARVEL_PAGE_DIR}/${f}" "${link_page}/${f}" COPYONLY)
endforeach()
skarvel_pack_assets(skarvel_link_page_assets "${link_page}")
skarvel_executable(skarvel-link-fixture skarvel_link_page_assets "${CMAKE_CURRENT_LIST_DIR}/link_main.cpp")
target_link_libraries(skarvel-link-fixture PRIVATE skarvel_room skarvel_net)

add_test(NAME app.squad_link
  COMMAND "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/link_test.mjs" check
          "$<TARGET_FILE:skarvel-link-fixture>" "$<TARGET_FILE:skarvel-relay>")
set_tests_properties(app.squad_link PROPERTIES TIMEOUT 480)
