# The browser package, included from CMakeLists.txt once the busgame target
# exists: ${CMAKE_BINARY_DIR}/site/ holds everything a static server hosts:
#   index.html              the page (web/index.html)
#   busgame.js .wasm .data  the game and its packed files (/assets, /tests/scenarios)
#   manifest.webmanifest    for installing it (web/manifest.webmanifest)
#   icons/N.png             painted by the game's own icon code
#   sw.js                   the service worker, with the package's version and files
# and ${CMAKE_BINARY_DIR}/probe/ a bare SDL2 page built with the same flags,
# the floor the start-up figures are measured against (docs/web.md).
set(BUSGAME_SITE ${CMAKE_BINARY_DIR}/site)
set(BUSGAME_PROBE_SITE ${CMAKE_BINARY_DIR}/probe)
# The game's name, from its desktop entry.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/org.busgame.BusParking.desktop BUSGAME_WEB_TITLE REGEX "^Name=")
string(REPLACE "Name=" "" BUSGAME_WEB_TITLE "${BUSGAME_WEB_TITLE}")

# What the game reads at run time, packed into busgame.data: the assets (the
# fonts among them, copied in by busgame_fonts), and the scenario scripts
# (?script=tests/scenarios/NAME.script) with the runner's own fixtures.
file(GLOB_RECURSE BUSGAME_WEB_PACKED CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*
     ${CMAKE_SOURCE_DIR}/tests/scenarios/*.script ${CMAKE_SOURCE_DIR}/tests/scenarios/*.txt
     ${CMAKE_SOURCE_DIR}/tests/fixtures/scripts/*.script)
set_target_properties(busgame PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${BUSGAME_SITE}
                                         LINK_DEPENDS "${BUSGAME_WEB_PACKED};${BUSGAME_FONT_FILES};${CMAKE_SOURCE_DIR}/web/saves.js;${CMAKE_SOURCE_DIR}/web/phone.js")
# web/saves.js runs before main(): the saves' folder on IndexedDB, owned by one tab. web/phone.js: the
# back gesture, sound on the first touch, the safe area.
target_link_options(busgame PRIVATE ${BUSGAME_WEB_LINK_FLAGS} "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/saves.js"
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/phone.js"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/scenarios@/tests/scenarios"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/tests/fixtures/scripts@/tests/fixtures/scripts"
  "SHELL:--exclude-file *.cpp")

# The icons: the desktop's icon program, built for node with the host's file
# system, run at build time.
set(BUSGAME_WEB_ICON_SIZES 32 192 512)
find_program(BUSGAME_NODE node REQUIRED)
add_executable(busgame_web_icon ${CMAKE_SOURCE_DIR}/packaging/IconMain.cpp)
target_compile_options(busgame_web_icon PRIVATE ${BUSGAME_WARNINGS})
target_link_libraries(busgame_web_icon PRIVATE busgame_game)
target_link_options(busgame_web_icon PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
set_target_properties(busgame_web_icon PROPERTIES SUFFIX .js)
set(BUSGAME_WEB_ICONS)
foreach(size ${BUSGAME_WEB_ICON_SIZES})
  list(APPEND BUSGAME_WEB_ICONS ${BUSGAME_SITE}/icons/${size}.png)
endforeach()
# node runs emscripten's output only without its own fetch (which cannot read files).
add_custom_command(OUTPUT ${BUSGAME_WEB_ICONS}
                   COMMAND ${BUSGAME_NODE} --no-experimental-fetch $<TARGET_FILE:busgame_web_icon>
                           ${BUSGAME_SITE}/icons ${BUSGAME_WEB_ICON_SIZES}
                   DEPENDS busgame_web_icon COMMENT "Painting the game's icons for the web")

# The page and the manifest, with the game's name.
set(BUSGAME_WEB_SCRIPT busgame.js)
set(BUSGAME_WEB_OFFLINE true)
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${BUSGAME_SITE}/index.html @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/web/manifest.webmanifest ${BUSGAME_SITE}/manifest.webmanifest @ONLY)

# The service worker last: its version is a hash of every other file, so any
# change to the package makes a new version.
set(BUSGAME_WEB_FILES index.html busgame.js busgame.wasm busgame.data manifest.webmanifest)
foreach(size ${BUSGAME_WEB_ICON_SIZES})
  list(APPEND BUSGAME_WEB_FILES icons/${size}.png)
endforeach()
string(REPLACE ";" "," web_files "${BUSGAME_WEB_FILES}")
add_custom_command(OUTPUT ${BUSGAME_SITE}/sw.js
                   COMMAND ${CMAKE_COMMAND} -DSITE=${BUSGAME_SITE} -DFILES=${web_files}
                           -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js -P ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
                   DEPENDS busgame ${BUSGAME_WEB_ICONS} ${CMAKE_SOURCE_DIR}/web/sw.js
                           ${CMAKE_SOURCE_DIR}/cmake/WebServiceWorker.cmake
                           ${BUSGAME_SITE}/index.html ${BUSGAME_SITE}/manifest.webmanifest
                   COMMENT "Writing the service worker")
add_custom_target(busgame_site ALL DEPENDS ${BUSGAME_SITE}/sw.js ${BUSGAME_WEB_ICONS})

# The bare page: SDL2 with a WebGL 2 context that clears the screen, on the
# same shell, flags and libraries as the game.
add_executable(busgame_web_probe ${CMAKE_SOURCE_DIR}/web/probe/Clear.cpp)
target_compile_options(busgame_web_probe PRIVATE ${BUSGAME_WARNINGS})
target_link_libraries(busgame_web_probe PRIVATE busgame_web::sdl2)
target_link_options(busgame_web_probe PRIVATE ${BUSGAME_WEB_LINK_FLAGS})
set_target_properties(busgame_web_probe PROPERTIES OUTPUT_NAME probe SUFFIX .js
                                                   RUNTIME_OUTPUT_DIRECTORY ${BUSGAME_PROBE_SITE})
set(BUSGAME_WEB_SCRIPT probe.js)
set(BUSGAME_WEB_OFFLINE false)
configure_file(${CMAKE_SOURCE_DIR}/web/index.html ${BUSGAME_PROBE_SITE}/index.html @ONLY)
add_custom_target(busgame_probe_icons ALL
                  COMMAND ${CMAKE_COMMAND} -E copy_directory ${BUSGAME_SITE}/icons ${BUSGAME_PROBE_SITE}/icons
                  COMMAND ${CMAKE_COMMAND} -E copy ${BUSGAME_SITE}/manifest.webmanifest ${BUSGAME_PROBE_SITE}/
                  DEPENDS ${BUSGAME_WEB_ICONS})
