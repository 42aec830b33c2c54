# Fails when a header of the game includes a library that costs every file
# including it seconds of compile time, where a declaration would do:
#   cmake -DROOT=<source tree> -P header_weight.cmake
#
# A header names JSON values through <nlohmann/json_fwd.hpp>; the files that
# build, read, parse or dump JSON include <nlohmann/json.hpp> themselves. The
# headers listed in PELLIX_JSON_HEADERS keep JSON by value or in inline code.
# The command-line parser, the HTTP client, Box2D and <regex> stay in the
# files that use them, and SDL in the engine's own sources.
cmake_minimum_required(VERSION 3.25)
set(PELLIX_JSON_HEADERS engine/include/engine/json_read.h game/replay/replay.h)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "header_weight: give the source tree as -DROOT=<dir>")
endif()

set(faults "")
foreach(floor engine platform game app tools)
  file(GLOB_RECURSE headers LIST_DIRECTORIES false "${ROOT}/${floor}/*.h" "${ROOT}/${floor}/*.hpp")
  foreach(header IN LISTS headers)
    file(RELATIVE_PATH rel "${ROOT}" "${header}")
    file(STRINGS "${header}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
    foreach(line IN LISTS lines)
      string(REGEX MATCH "<([^>]+)>" _ "${line}")
      set(inc "${CMAKE_MATCH_1}")
      if(inc STREQUAL "nlohmann/json.hpp")
        if(NOT rel IN_LIST PELLIX_JSON_HEADERS)
          list(APPEND faults "${rel}: includes <${inc}>, while <nlohmann/json_fwd.hpp> declares what a header names")
        endif()
      elseif(inc MATCHES "^(CLI/|httplib\\.h$|box2d/|regex$)")
        list(APPEND faults "${rel}: includes <${inc}>, which belongs in the source files that use it")
      elseif(inc MATCHES "^SDL" AND NOT rel MATCHES "^engine/src/")
        list(APPEND faults "${rel}: includes <${inc}>, while SDL stays in the engine's own sources")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH faults count)
if(count GREATER 0)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "header_weight: ${count} heavy include(s)\n  ${text}")
endif()
