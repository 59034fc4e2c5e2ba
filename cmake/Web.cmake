# The browser build (emcmake cmake, scripts/web.sh): the libraries the game
# links come from BUSGAME_WEB_PREFIX, where scripts/web.sh installs SDL2,
# Bullet and SQLite built from Debian's source packages with Debian's
# emscripten, next to copies of the header-only libraries. Included from
# CMakeLists.txt in place of the desktop's pkg-config look-ups; defines
# BUSGAME_DEPS, the targets busgame_platform links.
#
# No threads (the page then needs no cross-origin isolation headers), WebGL 2
# only, a heap that grows, and C++ exceptions as WebAssembly exceptions (the
# loaders report bad files by throwing).
set(BUSGAME_WEB_PREFIX "" CACHE PATH "Where scripts/web.sh installed the browser builds of the libraries")
if(NOT BUSGAME_WEB_PREFIX OR NOT EXISTS ${BUSGAME_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "The browser build needs -DBUSGAME_WEB_PREFIX=<the libraries' prefix>: run scripts/web.sh")
endif()

set(BUSGAME_WEB_COMPILE_FLAGS -fwasm-exceptions)
add_compile_options(${BUSGAME_WEB_COMPILE_FLAGS})
add_link_options(${BUSGAME_WEB_COMPILE_FLAGS})
# libc++ 14 has the coroutine types only as experimental (engine/Routine.h),
# which clang 14 takes with a warning.
add_compile_options(-Wno-deprecated-experimental-coroutine)

function(busgame_web_library name)
  cmake_parse_arguments(arg "" "" "LIBS;INCLUDES" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set(files)
  foreach(lib IN LISTS arg_LIBS)
    if(NOT EXISTS ${BUSGAME_WEB_PREFIX}/lib/lib${lib}.a)
      message(FATAL_ERROR "${BUSGAME_WEB_PREFIX}/lib/lib${lib}.a is missing: run scripts/web.sh")
    endif()
    list(APPEND files ${BUSGAME_WEB_PREFIX}/lib/lib${lib}.a)
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${files}"
                                           INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}")
endfunction()

set(web_include ${BUSGAME_WEB_PREFIX}/include)
busgame_web_library(busgame_web::sdl2 LIBS SDL2 INCLUDES ${web_include}/SDL2 ${web_include})
busgame_web_library(busgame_web::bullet LIBS BulletSoftBody BulletDynamics BulletCollision LinearMath
                    INCLUDES ${web_include}/bullet)
busgame_web_library(busgame_web::sqlite3 LIBS sqlite3 INCLUDES ${web_include})
busgame_web_library(busgame_web::headers INCLUDES ${web_include} ${web_include}/stb)
set(BUSGAME_DEPS busgame_web::sdl2 busgame_web::bullet busgame_web::sqlite3 busgame_web::headers)

# The package mirrors the source tree at the root of the browser's file
# system (/assets, /tests/scenarios), so the source-tree fallbacks find it.
set(BUSGAME_SOURCE_ROOT /)

set(BUSGAME_WEB_LINK_FLAGS
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sFORCE_FILESYSTEM=1 -lidbfs.js
    # The page hands the game its exit status (scenario scripts) through Module.onExit.
    -sEXIT_RUNTIME=1
    "-sEXPORTED_RUNTIME_METHODS=[FS,callMain]"
    # SDL's audio calls emscripten's library functions from its inline
    # JavaScript, which tells the linker nothing: without the list the page
    # stops at the audio device's opening ("autoResumeAudioContext is not
    # defined"). A file, as the names start with $, which no shell or ninja
    # line keeps.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_LIST_DIR}/WebLibraryFunctions.txt")
