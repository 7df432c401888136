# What `make install` (cmake --install) puts where, below the prefix:
#
#   bin/chromatoscribe, bin/chromatoscribe-convert     the two programs
#   share/man/man1/*.1                                  a manual page for each (doc/man/)
#   share/applications/chromatoscribe.desktop           the desktop's menu entry
#   share/icons/hicolor/{scalable,48x48,256x256}/apps/  the icon, drawn from desktop/icon.txt
#   share/mime/packages/chromatoscribe.xml              the picture files' MIME type
#   share/thumbnailers/chromatoscribe.thumbnailer       pictures shown as pictures by a file manager
#   share/metainfo/org.chromatoscribe.Chromatoscribe.metainfo.xml   what a software centre shows
include(GNUInstallDirs)

# The AppStream metadata, its <release> filled in from the project's version.
set(METAINFO_NAME org.chromatoscribe.Chromatoscribe.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/desktop/${METAINFO_NAME}.in ${CMAKE_BINARY_DIR}/desktop/${METAINFO_NAME} @ONLY)

# The icon, drawn at build time from its grid of the adapter's colours.
add_executable(draw-icon ${CMAKE_SOURCE_DIR}/tools/draw-icon.cpp)
target_include_directories(draw-icon PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(draw-icon PRIVATE machine)

set(ICON_GRID ${CMAKE_SOURCE_DIR}/desktop/icon.txt)
set(ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(ICON_PNG_SIZES 48 256)
set(icon_files ${ICON_DIR}/scalable/chromatoscribe.svg)
set(icon_commands COMMAND draw-icon ${ICON_GRID} svg ${ICON_DIR}/scalable/chromatoscribe.svg)
foreach(size ${ICON_PNG_SIZES})
  list(APPEND icon_files ${ICON_DIR}/${size}x${size}/chromatoscribe.png)
  list(APPEND icon_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_DIR}/${size}x${size}
                            COMMAND draw-icon ${ICON_GRID} png ${size} ${ICON_DIR}/${size}x${size}/chromatoscribe.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ICON_DIR}/scalable
  ${icon_commands}
  DEPENDS draw-icon ${ICON_GRID}
  COMMENT "Drawing the icon")
add_custom_target(icons ALL DEPENDS ${icon_files})

# The rules are laid down once the whole tree has been read, so that they see
# every program the build makes, wherever its target is defined.
function(chromatoscribe_install_rules)
  install(TARGETS chromatoscribe RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(TARGET chromatoscribe-convert)
    install(TARGETS chromatoscribe-convert RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()

  file(GLOB man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/man/*.1)
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

  set(data ${CMAKE_INSTALL_DATADIR})
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/chromatoscribe.desktop DESTINATION ${data}/applications)
  install(FILES ${ICON_DIR}/scalable/chromatoscribe.svg DESTINATION ${data}/icons/hicolor/scalable/apps)
  foreach(size ${ICON_PNG_SIZES})
    install(FILES ${ICON_DIR}/${size}x${size}/chromatoscribe.png DESTINATION ${data}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/chromatoscribe.xml DESTINATION ${data}/mime/packages)
  install(FILES ${CMAKE_SOURCE_DIR}/desktop/chromatoscribe.thumbnailer DESTINATION ${data}/thumbnailers)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/${METAINFO_NAME} DESTINATION ${data}/metainfo)

  # Installed straight into a system, without the DESTDIR a package is staged in, the
  # MIME database learns of the picture type at once; a package leaves that to
  # its installer's triggers.
  install(CODE "set(CHROMA_MIME_DIR \"${data}/mime\")")
  install(CODE [[
    find_program(UPDATE_MIME_DATABASE update-mime-database)
    if("$ENV{DESTDIR}" STREQUAL "" AND UPDATE_MIME_DATABASE)
      message(STATUS "Updating ${CMAKE_INSTALL_PREFIX}/${CHROMA_MIME_DIR}")
      execute_process(COMMAND ${UPDATE_MIME_DATABASE} "${CMAKE_INSTALL_PREFIX}/${CHROMA_MIME_DIR}" OUTPUT_QUIET ERROR_QUIET)
    endif()
  ]])

  # The tests of the installation install the build tree; they need all of it built.
  if(TARGET test_install)
    add_dependencies(test_install icons)
    if(TARGET chromatoscribe-convert)
      add_dependencies(test_install chromatoscribe-convert)
    endif()
  endif()
endfunction()
cmake_language(DEFER CALL chromatoscribe_install_rules)
