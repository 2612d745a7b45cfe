# The pictures drawn as SVG sources and rendered by rsvg-convert when the program is built.
#
# pictures.list names every picture: its file name, the template it is drawn from, its width and height at scale 1
# (of one frame, for templates that stack frames) and the template's parameters. Each row fills its template into
# one SVG file under the build folder (written only when it changes), and one custom command per picture renders it
# into OUTPUT/<name> and, drawn at scale 2 from the same vector source, OUTPUT/<stem>@2x.png. A row with TWIN=0 (the
# device-screen pictures, shown pixel for pixel on the hardware) has no twin.
#
# A template (templates/<name>.svg.in) starts with two comment lines:
#   <!-- defaults: KEY=value ... -->   the parameters a row may leave out
#   <!-- derive: KEY=expression ... --> integers computed in order from the row's values (CMake math, "@W@-1")
# and uses @KEY@ for the row's values, the derived ones and the palette of docs/look.md (@C_BODY@, @C_ACCENT@ ...).
# In a parameter value "~" stands for a blank and a palette name (C_ACCENT) for its colour.
#
#   ov_render_artwork(LIST OUTPUT RESULT)  sets RESULT to the rendered files

find_program(OV_RSVG_CONVERT rsvg-convert)
if(NOT OV_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is missing: install librsvg2-bin (scripts/packages.txt)")
endif()

# The palette of docs/look.md.
set(OV_ARTWORK_PALETTE
  "C_WINDOW=#1b1d21" "C_PANEL=#24272c" "C_RAISED=#33373e" "C_HOVER=#3d424a" "C_PRESSED=#2a2d33" "C_SUNKEN=#15171a"
  "C_EDGE=#737b86" "C_EDGE_STRONG=#8a9099" "C_TEXT=#e8eaed" "C_DIMMED=#adb4be" "C_DISABLED=#8a9099"
  "C_ACCENT=#f5a03c" "C_ON_ACCENT=#15171a" "C_SELECTION=#284468" "C_FOCUS=#6cb6ff" "C_WARNING=#f2c94c"
  "C_ERROR=#ff7b72" "C_MIDI_IDLE=#3d424a" "C_MIDI_IN=#4cd964" "C_MIDI_OUT=#f5a03c" "C_BODY=#2b2e33"
  "C_BODY_EDGE=#4a5058" "C_CAP=#1f2226" "C_FACE=#3d4249" "C_FACE_LIT=#f5a03c" "C_MARKER=#e8eaed" "C_SCREEN=#0e1012"
  "C_LED_OFF=#4a4f57")

# Sets the variables of "KEY=value" words (with "~" as a blank) in the caller's scope.
macro(ov_artwork_assign words)
  foreach(word IN ITEMS ${words})
    string(FIND "${word}" "=" at)
    string(SUBSTRING "${word}" 0 ${at} key)
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${word}" ${from} -1 value)
    string(REPLACE "~" " " value "${value}")
    # A palette name stands for its colour.
    if(value MATCHES "^C_[A-Z_]+$" AND DEFINED ${value})
      set(value "${${value}}")
    endif()
    set(${key} "${value}")
  endforeach()
endmacro()

function(ov_render_artwork list output result)
  set(source_folder ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(svg_folder ${CMAKE_CURRENT_BINARY_DIR}/artwork-svg)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} rows REGEX "^[^#]" ENCODING UTF-8)
  set(rendered)
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
    list(LENGTH fields count)
    if(count LESS 4)
      message(FATAL_ERROR "${list}: expected 'name template width height [KEY=value...]': ${row}")
    endif()
    list(GET fields 0 name)
    list(GET fields 1 template)
    list(GET fields 2 W)
    list(GET fields 3 H)
    set(parameters)
    if(count GREATER 4)
      list(SUBLIST fields 4 -1 parameters)
    endif()
    set(template_file ${source_folder}/templates/${template}.svg.in)
    if(NOT EXISTS ${template_file})
      message(FATAL_ERROR "${list}: ${name}: no template ${template_file}")
    endif()
    # Each row starts from the template's defaults.
    file(STRINGS ${template_file} header LIMIT_COUNT 2)
    list(GET header 0 defaults)
    list(GET header 1 derived)
    string(REGEX REPLACE "^<!-- defaults: *(.*) *-->$" "\\1" defaults "${defaults}")
    string(REGEX REPLACE "^<!-- derive: *(.*) *-->$" "\\1" derived "${derived}")
    string(STRIP "${defaults}" defaults)
    string(STRIP "${derived}" derived)
    set(TWIN 1)
    ov_artwork_assign("${OV_ARTWORK_PALETTE}")
    if(defaults)
      string(REPLACE " " ";" defaults "${defaults}")
      ov_artwork_assign("${defaults}")
    endif()
    ov_artwork_assign("${parameters}")
    if(derived)
      string(REPLACE " " ";" derived "${derived}")
      foreach(word IN LISTS derived)
        string(FIND "${word}" "=" at)
        string(SUBSTRING "${word}" 0 ${at} key)
        math(EXPR from "${at} + 1")
        string(SUBSTRING "${word}" ${from} -1 expression)
        string(CONFIGURE "${expression}" expression @ONLY)
        math(EXPR ${key} "${expression}")
      endforeach()
    endif()
    # A name the row, the defaults, the derived values and the palette leave open is a mistake, not a blank.
    file(READ ${template_file} template_text)
    string(REGEX MATCHALL "@[A-Z0-9_]+@" used "${template_text}")
    list(REMOVE_DUPLICATES used)
    foreach(token IN LISTS used)
      string(REPLACE "@" "" key "${token}")
      if(NOT DEFINED ${key})
        message(FATAL_ERROR "${list}: ${name}: template ${template} uses ${key}, which nothing sets")
      endif()
    endforeach()
    set(svg ${svg_folder}/${name}.svg)
    configure_file(${template_file} ${svg} @ONLY)

    set(png ${output}/${name})
    get_filename_component(folder ${png} DIRECTORY)
    get_filename_component(stem ${png} NAME_WE)
    set(outputs ${png})
    set(commands COMMAND ${OV_RSVG_CONVERT} --format=png --output=${png} ${svg})
    if(TWIN)
      set(twin ${folder}/${stem}@2x.png)
      list(APPEND outputs ${twin})
      list(APPEND commands COMMAND ${OV_RSVG_CONVERT} --format=png --zoom=2 --output=${twin} ${svg})
    endif()
    add_custom_command(
      OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      ${commands}
      DEPENDS ${svg}
      COMMENT "Drawing ${name}"
      VERBATIM)
    list(APPEND rendered ${outputs})
  endforeach()
  set(${result} ${rendered} PARENT_SCOPE)
endfunction()
