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

# --- Artwork -----------------------------------------------------------------
# Every picture of "Images" is drawn as SVG in artwork/ and rendered here, one
# command per drawing, so an edit re-renders only the files drawn from it.
# The manifest names each file; editing it reconfigures.
find_package(Qt6 REQUIRED COMPONENTS Svg)
add_executable(render-artwork ${CMAKE_SOURCE_DIR}/tools/render-artwork/main.cpp)
target_link_libraries(render-artwork PRIVATE Qt6::Gui Qt6::Svg)

# The generators run during the build, so they are built plain even in the
# sanitizer and fuzzing builds (whose leak reports on exit would fail it).
function(panelora_plain_build_tool target)
  set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra" LINK_OPTIONS "")
endfunction()
panelora_plain_build_tool(render-artwork)

# panelora_render_artwork(MANIFEST SOURCE_DIR OUT_DIR OUTPUTS_VAR)
function(panelora_render_artwork manifest source_dir out_dir outputs_var)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest})
  file(READ ${manifest} json)
  string(JSON count LENGTH "${json}" pictures)
  math(EXPR last "${count} - 1")
  set(sources)
  foreach(index RANGE ${last})
    string(JSON name GET "${json}" pictures ${index} name)
    string(JSON source GET "${json}" pictures ${index} source)
    string(JSON scales ERROR_VARIABLE no_scales GET "${json}" pictures ${index} scales)
    set(files ${out_dir}/${name})
    if(no_scales OR scales MATCHES "2")
      string(REGEX REPLACE "(\\.[A-Za-z]+)$" "@2x\\1" name2x "${name}")
      list(APPEND files ${out_dir}/${name2x})
    endif()
    string(MAKE_C_IDENTIFIER "${source}" key)
    list(APPEND outputs_${key} ${files})
    list(APPEND sources ${source})
  endforeach()
  list(REMOVE_DUPLICATES sources)
  set(all)
  foreach(source ${sources})
    string(MAKE_C_IDENTIFIER "${source}" key)
    add_custom_command(OUTPUT ${outputs_${key}}
      COMMAND render-artwork ${manifest} ${source_dir} ${out_dir} ${source}
      DEPENDS ${source_dir}/${source} ${manifest} render-artwork
      COMMENT "Rendering ${source}"
      VERBATIM)
    list(APPEND all ${outputs_${key}})
  endforeach()
  set(${outputs_var} ${all} PARENT_SCOPE)
endfunction()

panelora_render_artwork(${CMAKE_SOURCE_DIR}/artwork/images/manifest.json ${CMAKE_SOURCE_DIR}/artwork/images
  ${PANELORA_RESOURCE_DIR}/Images panelora_image_files)
panelora_render_artwork(${CMAKE_SOURCE_DIR}/artwork/icons/manifest.json ${CMAKE_SOURCE_DIR}/artwork/icons
  ${CMAKE_BINARY_DIR}/icons panelora_icon_files)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/icons/hicolor/scalable/apps/panelora.svg
                          ${CMAKE_BINARY_DIR}/icons/hicolor/scalable/mimetypes/application-x-comicdoc.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/artwork/icons/panelora.svg
          ${CMAKE_BINARY_DIR}/icons/hicolor/scalable/apps/panelora.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/artwork/icons/comicdoc.svg
          ${CMAKE_BINARY_DIR}/icons/hicolor/scalable/mimetypes/application-x-comicdoc.svg
  DEPENDS ${CMAKE_SOURCE_DIR}/artwork/icons/panelora.svg ${CMAKE_SOURCE_DIR}/artwork/icons/comicdoc.svg
  VERBATIM)
list(APPEND panelora_icon_files ${CMAKE_BINARY_DIR}/icons/hicolor/scalable/apps/panelora.svg
     ${CMAKE_BINARY_DIR}/icons/hicolor/scalable/mimetypes/application-x-comicdoc.svg)
add_custom_target(panelora_artwork DEPENDS ${panelora_image_files} ${panelora_icon_files})
add_dependencies(panelora_resources panelora_artwork)

# --- Sounds ------------------------------------------------------------------
# Synthesised into "Sounds" by tools/make-sounds; the same bytes every run.
add_executable(make-sounds ${CMAKE_SOURCE_DIR}/tools/make-sounds/main.cpp)
panelora_plain_build_tool(make-sounds)
set(panelora_sound_names "Well" "r drag" "resizing" "rotate" "r new frame" "r new text" "Inflate"
    "r new effect" "r new page" "r new photo" "r clipping" "r unclipping" "Lock" "Unlock" "Align"
    "Delete" "r tray open" "r tray close" "savedsound3")
set(panelora_sound_files)
foreach(sound ${panelora_sound_names})
  list(APPEND panelora_sound_files "${PANELORA_RESOURCE_DIR}/Sounds/${sound}.wav")
endforeach()
add_custom_command(OUTPUT ${panelora_sound_files}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PANELORA_RESOURCE_DIR}/Sounds
  COMMAND make-sounds ${PANELORA_RESOURCE_DIR}/Sounds
  DEPENDS make-sounds
  COMMENT "Making the sounds"
  VERBATIM)
add_custom_target(panelora_sounds DEPENDS ${panelora_sound_files})
add_dependencies(panelora_resources panelora_sounds)
