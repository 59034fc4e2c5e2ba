# Installs the build into a fresh folder and runs the installed game from
# another working folder: --version, then a few headless frames that must read
# the installed assets (the log says which folder), never the source tree's.
# ctest runs it (Install.RunsFromAnyFolder) with BUILD_DIR, APP_ID and VERSION.
set(root ${BUILD_DIR}/install-check)
file(REMOVE_RECURSE ${root})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${root}/usr RESULT_VARIABLE rc
                OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()
foreach(f bin/busgame share/busgame/build_list.json share/busgame/fonts/DejaVuSans.ttf
          share/busgame/fonts/DejaVuSans-Bold.ttf share/applications/${APP_ID}.desktop
          share/metainfo/${APP_ID}.metainfo.xml share/icons/hicolor/256x256/apps/${APP_ID}.png
          share/icons/hicolor/48x48/apps/${APP_ID}.png)
  if(NOT EXISTS ${root}/usr/${f})
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()

file(MAKE_DIRECTORY ${root}/elsewhere)
execute_process(COMMAND ${root}/usr/bin/busgame --version WORKING_DIRECTORY ${root}/elsewhere
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out STREQUAL "busgame ${VERSION}\n")
  message(FATAL_ERROR "--version said '${out}' (status ${rc}), not 'busgame ${VERSION}'")
endif()

# Every folder of the run inside the check's own: nothing reaches the home.
set(ENV{XDG_DATA_HOME} ${root}/home/data)
set(ENV{XDG_CACHE_HOME} ${root}/home/cache)
set(ENV{XDG_CONFIG_HOME} ${root}/home/config)
set(ENV{XDG_STATE_HOME} ${root}/home/state)
execute_process(COMMAND ${root}/usr/bin/busgame --headless --verbose --size 160x90 --frames 30
                WORKING_DIRECTORY ${root}/elsewhere ERROR_VARIABLE err RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed game stopped with status ${rc}:\n${err}")
endif()
string(FIND "${err}" "assets: ${root}/usr/share/busgame" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed game did not read the installed assets:\n${err}")
endif()
file(REMOVE_RECURSE ${root})
