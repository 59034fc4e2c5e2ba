# How the game installs (cmake --install) and packs (cpack -G DEB), included
# from CMakeLists.txt. The layout is the usual one of a Linux program:
#   bin/busgame
#   share/busgame/                    the assets (the game finds them from bin/)
#   share/applications/<id>.desktop   the desktop entry
#   share/icons/hicolor/NxN/apps/<id>.png
#   share/metainfo/<id>.metainfo.xml  AppStream
include(GNUInstallDirs)
set(BUSGAME_APP_ID org.busgame.BusParking)
# The day the version in project() was released, for AppStream.
set(BUSGAME_RELEASE_DATE 2027-01-03)
set(BUSGAME_ICON_SIZES 16 24 32 48 64 128 256 512)

# The icons are painted by the game's own code (content::paintAppIcon).
add_executable(busgame_icon ${CMAKE_SOURCE_DIR}/packaging/IconMain.cpp)
target_compile_options(busgame_icon PRIVATE ${BUSGAME_WARNINGS})
target_link_libraries(busgame_icon PRIVATE busgame_game)
set(BUSGAME_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(BUSGAME_ICON_FILES)
foreach(size ${BUSGAME_ICON_SIZES})
  list(APPEND BUSGAME_ICON_FILES ${BUSGAME_ICON_DIR}/${size}.png)
endforeach()
add_custom_command(OUTPUT ${BUSGAME_ICON_FILES}
                   COMMAND busgame_icon ${BUSGAME_ICON_DIR} ${BUSGAME_ICON_SIZES}
                   DEPENDS busgame_icon COMMENT "Painting the game's icons")
add_custom_target(busgame_icons ALL DEPENDS ${BUSGAME_ICON_FILES})

configure_file(${CMAKE_SOURCE_DIR}/packaging/${BUSGAME_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${BUSGAME_APP_ID}.metainfo.xml @ONLY)

install(TARGETS busgame RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/busgame)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${BUSGAME_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${BUSGAME_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${BUSGAME_ICON_SIZES})
  install(FILES ${BUSGAME_ICON_DIR}/${size}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${BUSGAME_APP_ID}.png)
endforeach()

# The test command checks the desktop entry and the AppStream file with the
# tools distributions use, and an installed tree run from another folder.
find_program(BUSGAME_DESKTOP_VALIDATE desktop-file-validate)
find_program(BUSGAME_APPSTREAMCLI appstreamcli)
if(BUSGAME_DESKTOP_VALIDATE)
  add_test(NAME Install.DesktopEntryValid
           COMMAND ${BUSGAME_DESKTOP_VALIDATE} ${CMAKE_SOURCE_DIR}/packaging/${BUSGAME_APP_ID}.desktop)
endif()
if(BUSGAME_APPSTREAMCLI)
  add_test(NAME Install.AppStreamValid
           COMMAND ${BUSGAME_APPSTREAMCLI} validate --no-net ${CMAKE_BINARY_DIR}/${BUSGAME_APP_ID}.metainfo.xml)
endif()
add_test(NAME Install.RunsFromAnyFolder
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DAPP_ID=${BUSGAME_APP_ID}
                 -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/packaging/CheckInstall.cmake)
set_tests_properties(Install.RunsFromAnyFolder PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")

# cpack -G DEB (in the build folder) makes busgame_<version>_<arch>.deb;
# tools/check_package.sh installs it on a fresh Debian made by debootstrap.
set(CPACK_PACKAGE_NAME busgame)
set(CPACK_PACKAGE_VENDOR "The Bus Parking developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D bus driving and parking game")
set(CPACK_PACKAGE_DESCRIPTION "Drive a city bus through streets with traffic and park it in its bay, in 30 levels.")
set(CPACK_PACKAGE_CONTACT "The Bus Parking developers <busgame@localhost>")
set(CPACK_PACKAGE_INSTALL_DIRECTORY busgame)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, but needed: the GL and EGL libraries and drivers SDL opens at
# run time (without them a clean system runs the game but draws nothing). The
# fonts are in share/busgame/fonts/ with the other assets.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1, libgl1-mesa-dri")
include(CPack)
