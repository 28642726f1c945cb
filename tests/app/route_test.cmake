# The day's route as the desktop app builds it: a fixture page that decodes the
# shipped height image and builds one seed's route with the shipped scripts. The page
# is put together in the build tree; configure_file makes an edit of any script or of
# the image re-run the packing.
set(route_page "${CMAKE_CURRENT_BINARY_DIR}/route-page")
foreach(f index.html scripts/route-check.js)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/route-page/${f}" "${route_page}/${f}" COPYONLY)
endforeach()
file(GLOB_RECURSE route_scripts RELATIVE "${SKARVEL_PAGE_DIR}" CONFIGURE_DEPENDS "${SKARVEL_PAGE_DIR}/scripts/*.js")
foreach(f ${route_scripts} vendor/three.module.js data/height.png)
  configure_file("${SKARVEL_PAGE_DIR}/${f}" "${route_page}/${f}" COPYONLY)
endforeach()
skarvel_pack_assets(skarvel_route_page_assets "${route_page}")
skarvel_executable(skarvel-route-fixture skarvel_route_page_assets "${CMAKE_CURRENT_LIST_DIR}/fixture_main.cpp")

add_test(NAME app.route_checksum
  COMMAND "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/route_test.mjs" "$<TARGET_FILE:skarvel-route-fixture>")
set_tests_properties(app.route_checksum PROPERTIES TIMEOUT 300)
