# The Debian package, made by `cpack -G DEB` in the build folder (scripts/package.sh builds one
# the Debian way). It holds what `cmake --install` installs under /usr, the copyright and the
# changelog; its dependencies come from the libraries the programs link (dpkg-shlibdeps).
set(VELUTTO_MAINTAINER "The velutto developers <velutto@example.org>")

set(VELUTTO_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
add_custom_command(
  OUTPUT ${VELUTTO_PACKAGE_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VELUTTO_PACKAGE_DIR}
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/package/changelog > ${VELUTTO_PACKAGE_DIR}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/package/changelog
  VERBATIM)
add_custom_target(velutto_changelog ALL DEPENDS ${VELUTTO_PACKAGE_DIR}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/package/copyright ${VELUTTO_PACKAGE_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velutto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VELUTTO_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "toolbox for Standard MIDI Files and karaoke songs")
# Lines as the package's description shows them (below 80 columns).
set(CPACK_PACKAGE_DESCRIPTION
    "velutto opens MIDI files (.mid), karaoke songs (.kar) and RIFF MIDI files
(.rmi) as documents that show what is in them: format, tracks, tempo, lyrics
and the settings of every track. About thirty tools turn a song into a new
one: format 0 to 1 and back, repair, text form, karaoke, cut, fade, transpose,
humanize, mute, chords and more. Songs play through the built-in synthesizer
or an ALSA sequencer port. Every tool also runs from a shell as velutto-tool.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The synthesizer library is loaded at run time, so shlibdeps does not see it.
if(FLUIDSYNTH_PACKAGE)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${FLUIDSYNTH_PACKAGE}")
endif()
# The synthesizer needs a GM soundfont; the better one first. xdg-open opens songs and
# reports in the desktop's programs; Qt's German texts serve the standard buttons; the
# desktop's RealtimeKit gives the player's thread the priority an ordinary user lacks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fluid-soundfont-gm | timgm6mb-soundfont, xdg-utils, qt6-translations-l10n, rtkit")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
