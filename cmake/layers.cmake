# velutto_layer(TARGET FOLDER [DEPENDENCIES...] [SUBFOLDERS] [EXCLUDE REGEX] [EXTRA FILES...])
#
# A static library of the sources of FOLDER (and of its subfolders with SUBFOLDERS), linked to the
# layers below it. Its headers are seen through an include root of its own that holds FOLDER
# alone, so a file sees exactly the folders of the layers it links. EXTRA names files of FOLDER
# to build besides the ones EXCLUDE keeps out.
function(velutto_layer target folder)
  cmake_parse_arguments(PARSE_ARGV 2 LAYER "SUBFOLDERS" "EXCLUDE" "EXTRA")
  set(patterns ${folder}/*.cpp ${folder}/*.h)
  if(LAYER_SUBFOLDERS)
    list(APPEND patterns ${folder}/*/*.cpp ${folder}/*/*.h)
  endif()
  list(TRANSFORM patterns PREPEND ${CMAKE_SOURCE_DIR}/)
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  if(LAYER_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${LAYER_EXCLUDE}")
  endif()
  foreach(extra IN LISTS LAYER_EXTRA)
    list(APPEND sources ${CMAKE_SOURCE_DIR}/${folder}/${extra})
  endforeach()

  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)

  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${LAYER_UNPARSED_ARGUMENTS})

  # The folders this layer may include, for the include check of the test command.
  set(sees ${folder})
  foreach(dependency IN LISTS LAYER_UNPARSED_ARGUMENTS)
    get_target_property(below ${dependency} VELUTTO_SEES)
    if(below)
      list(APPEND sees ${below})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES sees)
  set_target_properties(${target} PROPERTIES VELUTTO_SEES "${sees}")
  string(REPLACE ";" " " line "${sees}")
  set_property(GLOBAL APPEND PROPERTY VELUTTO_LAYER_LINES "${line}")
endfunction()

# Writes one line per layer, its folder first, then the folders it may include.
function(velutto_write_layers file)
  get_property(lines GLOBAL PROPERTY VELUTTO_LAYER_LINES)
  list(JOIN lines "\n" text)
  file(WRITE ${file} "${text}\n")
endfunction()
