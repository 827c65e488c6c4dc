# What an installed velutto brings besides its programs: the version they print, the desktop
# entry, the icon, the metainfo, the MIME type of RIFF MIDI files, the manual pages and the shell
# completion, and where `cmake --install` puts each (GNUInstallDirs, relative to the prefix, so
# the tree can be moved: the programs look for nothing below it).
include(GNUInstallDirs)

# The desktop's name for the program: its entry, its icon and its metainfo.
set(VELUTTO_APP_ID org.velutto.velutto)
# The day of the release of PROJECT_VERSION, for the metainfo and the manual pages.
set(VELUTTO_RELEASE_DATE 2026-12-25)

target_compile_definitions(velutto-tool PRIVATE VELUTTO_VERSION="${PROJECT_VERSION}")
if(TARGET velutto)
  target_compile_definitions(velutto PRIVATE VELUTTO_VERSION="${PROJECT_VERSION}"
                                             VELUTTO_APP_ID="${VELUTTO_APP_ID}")
endif()

# The icon is drawn once; the sizes the desktop asks for are rendered from it.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(VELUTTO_ICON_SVG ${CMAKE_SOURCE_DIR}/desktop/velutto.svg)
set(VELUTTO_ICON_DIR ${CMAKE_BINARY_DIR}/desktop/icons)
set(VELUTTO_ICON_PNGS)
foreach(size 48 256)
  set(png ${VELUTTO_ICON_DIR}/${size}x${size}/apps/${VELUTTO_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELUTTO_ICON_DIR}/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${VELUTTO_ICON_SVG}
    DEPENDS ${VELUTTO_ICON_SVG}
    COMMENT "Rendering the icon at ${size} pixels"
    VERBATIM)
  set_source_files_properties(${png} PROPERTIES QT_RESOURCE_ALIAS velutto-${size}.png)
  list(APPEND VELUTTO_ICON_PNGS ${png})
endforeach()
add_custom_target(velutto_icons ALL DEPENDS ${VELUTTO_ICON_PNGS})
if(TARGET velutto_ui)
  qt_add_resources(velutto_ui "application_icon" PREFIX "/icons" FILES ${VELUTTO_ICON_PNGS})
endif()

set(VELUTTO_DESKTOP_DIR ${CMAKE_BINARY_DIR}/desktop)
configure_file(${CMAKE_SOURCE_DIR}/desktop/velutto.desktop.in
               ${VELUTTO_DESKTOP_DIR}/${VELUTTO_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/desktop/velutto.metainfo.xml.in
               ${VELUTTO_DESKTOP_DIR}/${VELUTTO_APP_ID}.metainfo.xml @ONLY)

# What velutto-tool offers, asked of the built program: the manual pages and the completion
# are made from it, so that neither can miss a tool or an option.
set(VELUTTO_CATALOGUE ${CMAKE_BINARY_DIR}/catalogue)
add_custom_command(
  OUTPUT ${VELUTTO_CATALOGUE}/tools ${VELUTTO_CATALOGUE}/commands
  COMMAND ${CMAKE_SOURCE_DIR}/man/catalogue.sh $<TARGET_FILE:velutto-tool> ${VELUTTO_CATALOGUE}
  DEPENDS velutto-tool ${CMAKE_SOURCE_DIR}/man/catalogue.sh
  COMMENT "Asking velutto-tool for its tools and their usage texts"
  VERBATIM)

set(VELUTTO_MAN_DIR ${CMAKE_BINARY_DIR}/man)
file(GLOB VELUTTO_MAN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.in
     ${CMAKE_SOURCE_DIR}/man/*.awk ${CMAKE_SOURCE_DIR}/man/*.sh
     ${CMAKE_SOURCE_DIR}/man/commands/*.roff)
set(VELUTTO_MAN_PAGES ${VELUTTO_MAN_DIR}/velutto.1 ${VELUTTO_MAN_DIR}/velutto-tool.1)
add_custom_command(
  OUTPUT ${VELUTTO_MAN_PAGES} ${VELUTTO_MAN_DIR}/velutto.1.gz ${VELUTTO_MAN_DIR}/velutto-tool.1.gz
  COMMAND ${CMAKE_SOURCE_DIR}/man/make-pages.sh ${VELUTTO_CATALOGUE} ${PROJECT_VERSION}
          ${VELUTTO_RELEASE_DATE} ${VELUTTO_MAN_DIR}
  DEPENDS ${VELUTTO_CATALOGUE}/tools ${VELUTTO_CATALOGUE}/commands ${VELUTTO_MAN_SOURCES}
  COMMENT "Writing the manual pages"
  VERBATIM)

set(VELUTTO_COMPLETION_DIR ${CMAKE_BINARY_DIR}/completion)
add_custom_command(
  OUTPUT ${VELUTTO_COMPLETION_DIR}/velutto-tool ${VELUTTO_COMPLETION_DIR}/_velutto-tool
  COMMAND ${CMAKE_SOURCE_DIR}/completion/make-completion.sh ${VELUTTO_CATALOGUE}
          ${VELUTTO_COMPLETION_DIR}
  DEPENDS ${VELUTTO_CATALOGUE}/tools ${VELUTTO_CATALOGUE}/commands
          ${CMAKE_SOURCE_DIR}/completion/make-completion.sh
  COMMENT "Writing the shell completion"
  VERBATIM)
add_custom_target(velutto_documentation ALL
                  DEPENDS ${VELUTTO_MAN_PAGES} ${VELUTTO_COMPLETION_DIR}/velutto-tool)

install(TARGETS velutto-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VELUTTO_MAN_DIR}/velutto-tool.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VELUTTO_COMPLETION_DIR}/velutto-tool
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${VELUTTO_COMPLETION_DIR}/_velutto-tool
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
if(TARGET velutto)
  install(TARGETS velutto RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${VELUTTO_MAN_DIR}/velutto.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${VELUTTO_DESKTOP_DIR}/${VELUTTO_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${VELUTTO_DESKTOP_DIR}/${VELUTTO_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/velutto-mime.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${VELUTTO_APP_ID}.xml)
  install(FILES ${VELUTTO_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${VELUTTO_APP_ID}.svg)
  foreach(size 48 256)
    install(FILES ${VELUTTO_ICON_DIR}/${size}x${size}/apps/${VELUTTO_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
