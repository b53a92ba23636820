# `make install PREFIX=… [DESTDIR=…]` and `make uninstall`. The programs and
# their resource root go together to PREFIX/lib/panelora (the programs find
# the root beside their own file, links resolved); PREFIX/bin holds links to
# them; the desktop entry, the document type, the thumbnailer and the icons
# go under PREFIX/share.
include(GNUInstallDirs)

set(PANELORA_INSTALL_LIB "lib/panelora")
set(PANELORA_INSTALL_BIN "${CMAKE_INSTALL_PREFIX}/bin")

configure_file(${PROJECT_SOURCE_DIR}/desktop/panelora.desktop.in ${CMAKE_BINARY_DIR}/desktop/panelora.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/desktop/panelora.thumbnailer.in ${CMAKE_BINARY_DIR}/desktop/panelora.thumbnailer @ONLY)

set(panelora_installed_programs)
foreach(program panelora panelora-cli)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${PANELORA_INSTALL_LIB})
    list(APPEND panelora_installed_programs ${program})
  endif()
endforeach()
install(DIRECTORY ${PANELORA_RESOURCE_DIR}/ DESTINATION ${PANELORA_INSTALL_LIB}/Resources USE_SOURCE_PERMISSIONS)

# Relative links, so that a DESTDIR staging tree stays correct when moved.
foreach(program IN LISTS panelora_installed_programs)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"../${PANELORA_INSTALL_LIB}/${program}\" \"\${link}\" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/bin/${program}\")
    message(STATUS \"Installing: \${link}\")")
endforeach()

install(FILES ${CMAKE_BINARY_DIR}/desktop/panelora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/panelora-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME panelora.xml)
install(FILES ${CMAKE_BINARY_DIR}/desktop/panelora.thumbnailer DESTINATION ${CMAKE_INSTALL_DATADIR}/thumbnailers)

# The artwork's icons, rendered at build time; the document icon under the
# name the document type gives.
set(icon_root ${CMAKE_BINARY_DIR}/icons/hicolor)
foreach(size 16x16 24x24 32x32 48x48 64x64 128x128 256x256)
  install(FILES ${icon_root}/${size}/apps/panelora.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/apps OPTIONAL)
  install(FILES ${icon_root}/${size}/mimetypes/application-x-comicdoc.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}/mimetypes
          RENAME application-x-panelora-comic.png OPTIONAL)
endforeach()
install(FILES ${icon_root}/scalable/apps/panelora.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps OPTIONAL)
install(FILES ${icon_root}/scalable/mimetypes/application-x-comicdoc.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
        RENAME application-x-panelora-comic.svg OPTIONAL)

# The desktop's caches, only for a real installation (no DESTDIR).
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
    set(share \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
    find_program(update_mime update-mime-database)
    if(update_mime)
      execute_process(COMMAND \${update_mime} \"\${share}/mime\")
    endif()
    find_program(update_desktop update-desktop-database)
    if(update_desktop)
      execute_process(COMMAND \${update_desktop} \"\${share}/applications\")
    endif()
    find_program(update_icons gtk-update-icon-cache)
    if(update_icons)
      execute_process(COMMAND \${update_icons} -q -t -f \"\${share}/icons/hicolor\")
    endif()
  endif()")

# Removes what the last installation listed.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt -DPREFIX=${CMAKE_INSTALL_PREFIX}
          -P ${PROJECT_SOURCE_DIR}/cmake/PaneloraUninstall.cmake
  COMMENT "Removing the installed files")
