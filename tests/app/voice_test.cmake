# The core voice pack as the desktop app decodes it: a fixture page that loads
# it through the game's radio loader from the app's assets. The page is put
# together in the build tree from the shipped scripts and pack; configure_file
# makes an edit of any of them re-run the packing.
set(voice_page "${CMAKE_CURRENT_BINARY_DIR}/voice-page")
foreach(f index.html scripts/voice.js)
  configure_file("${CMAKE_CURRENT_LIST_DIR}/voice-page/${f}" "${voice_page}/${f}" COPYONLY)
endforeach()
foreach(f scripts/audio/radio.js scripts/audio/audio.js scripts/core/math.js vendor/three.module.js
          data/voice/core.json data/voice/core.mp3)
  configure_file("${SKARVEL_PAGE_DIR}/${f}" "${voice_page}/${f}" COPYONLY)
endforeach()
skarvel_pack_assets(skarvel_voice_page_assets "${voice_page}")
skarvel_executable(skarvel-voice-fixture skarvel_voice_page_assets "${CMAKE_CURRENT_LIST_DIR}/fixture_main.cpp")

add_test(NAME app.voice_decode
  COMMAND "${NODE}" "${CMAKE_CURRENT_LIST_DIR}/voice_test.mjs" "$<TARGET_FILE:skarvel-voice-fixture>")
set_tests_properties(app.voice_decode PROPERTIES TIMEOUT 240)
