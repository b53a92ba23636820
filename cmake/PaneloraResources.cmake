# Copies resources/ to the resource root beside the programs at every build,
# so that edits to resource files show up without reconfiguring.
#
# Texts the program reads as UTF-16 ("Localizable.strings", "about.txt") are
# written as UTF-8 "<name>.utf8" sources and converted here; the sources
# themselves do not ship.
file(GLOB_RECURSE panelora_utf8_sources CONFIGURE_DEPENDS
  RELATIVE ${CMAKE_SOURCE_DIR}/resources ${CMAKE_SOURCE_DIR}/resources/*.utf8)
set(panelora_utf16_outputs)
set(panelora_copied_utf8)
foreach(source IN LISTS panelora_utf8_sources)
  string(REGEX REPLACE "\\.utf8$" "" target_name "${source}")
  set(output "${PANELORA_RESOURCE_DIR}/${target_name}")
  add_custom_command(OUTPUT "${output}"
    COMMAND ${CMAKE_SOURCE_DIR}/tools/make-localizable-strings
            "${CMAKE_SOURCE_DIR}/resources/${source}" "${output}"
    DEPENDS "${CMAKE_SOURCE_DIR}/resources/${source}" ${CMAKE_SOURCE_DIR}/tools/make-localizable-strings
    COMMENT "Converting ${source} to UTF-16"
    VERBATIM)
  list(APPEND panelora_utf16_outputs "${output}")
  list(APPEND panelora_copied_utf8 "${PANELORA_RESOURCE_DIR}/${source}")
endforeach()

# The interface font, from Debian's fonts-comic-neue, with its licence.
set(panelora_font_folder /usr/share/fonts/opentype/comic-neue)
set(panelora_font_outputs)
foreach(font ComicNeue-Regular.otf ComicNeue-Bold.otf)
  if(EXISTS ${panelora_font_folder}/${font})
    add_custom_command(OUTPUT "${PANELORA_RESOURCE_DIR}/Fonts/${font}"
      COMMAND ${CMAKE_COMMAND} -E copy ${panelora_font_folder}/${font} "${PANELORA_RESOURCE_DIR}/Fonts/${font}"
      DEPENDS ${panelora_font_folder}/${font}
      VERBATIM)
    list(APPEND panelora_font_outputs "${PANELORA_RESOURCE_DIR}/Fonts/${font}")
  else()
    message(WARNING "${font} is missing: install fonts-comic-neue (scripts/install-deps)")
  endif()
endforeach()
if(EXISTS /usr/share/doc/fonts-comic-neue/copyright)
  add_custom_command(OUTPUT "${PANELORA_RESOURCE_DIR}/Fonts/ComicNeue-LICENSE.txt"
    COMMAND ${CMAKE_COMMAND} -E copy /usr/share/doc/fonts-comic-neue/copyright "${PANELORA_RESOURCE_DIR}/Fonts/ComicNeue-LICENSE.txt"
    DEPENDS /usr/share/doc/fonts-comic-neue/copyright
    VERBATIM)
  list(APPEND panelora_font_outputs "${PANELORA_RESOURCE_DIR}/Fonts/ComicNeue-LICENSE.txt")
endif()

add_custom_target(panelora_resources ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PANELORA_RESOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources ${PANELORA_RESOURCE_DIR}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${panelora_copied_utf8} ${PANELORA_RESOURCE_DIR}/README.md
  DEPENDS ${panelora_utf16_outputs} ${panelora_font_outputs}
  COMMENT "Copying the resource root"
  VERBATIM)
