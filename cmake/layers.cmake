# The layers' include rule, enforced by the compiler. No target sees src/ as a whole: each layer's
# target gets an include root of its own in the build tree, holding links to its own headers
# only, under their paths from src/ ("platform/x11/connection.hpp"). The root is PUBLIC, so a
# target sees its own headers and those of the layers it links; an include of any other layer's
# header is "No such file or directory".
#
#   glider_layer(TARGET FOLDER [EXCLUDE header...])  the headers directly in src/FOLDER
#   glider_layer(TARGET HEADERS header...)           just these (paths from src/)
# A layer of headers only is an INTERFACE library, whose root is INTERFACE.
function(glider_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;EXCLUDE")
  set(src "${PROJECT_SOURCE_DIR}/src")
  if(arg_HEADERS)
    set(headers ${arg_HEADERS})
  else()
    list(GET arg_UNPARSED_ARGUMENTS 0 folder)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${src}" "${src}/${folder}/*.hpp")
    if(arg_EXCLUDE)
      list(REMOVE_ITEM headers ${arg_EXCLUDE})
    endif()
  endif()
  set(root "${PROJECT_BINARY_DIR}/layers/${target}")
  file(REMOVE_RECURSE "${root}")  # no link left to a header that moved
  file(MAKE_DIRECTORY "${root}")
  foreach(header IN LISTS headers)
    if(NOT EXISTS "${src}/${header}")
      message(FATAL_ERROR "glider_layer(${target}): no header src/${header}")
    endif()
    get_filename_component(folder_of "${root}/${header}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder_of}")
    file(CREATE_LINK "${src}/${header}" "${root}/${header}" SYMBOLIC COPY_ON_ERROR)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
