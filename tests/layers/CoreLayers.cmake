# SPDX-License-Identifier: GPL-3.0-or-later
# The folders of the core in layers, lowest first: a source file of the core includes headers
# of its own folder and of folders in lower layers only. Two folders of one layer know nothing
# of each other. Every folder of the core must have a layer, and every include names its
# folder ("text/PathText.h"), so that a new folder or a header from outside the core (a front
# end's) is caught as well as an include that points up.
#   cmake -DCORE_DIR=<the core's folder> -P CoreLayers.cmake
# Exits with an error that lists every include against the order.
cmake_minimum_required(VERSION 3.20)

set(TAMREL_CORE_LAYERS
    "text"              # bytes, code pages, path rules, messages and failures
    "platform"          # the interfaces to the outside world and their POSIX and Win32 forms
    "sql tree"          # the SQL grid and the tree of directories and files
    "project"           # the project's state, its path table and the pure text writer
    "replace journal"   # replacement requests and mapping rules; the journal of runs
    "find"              # finding where missing files went
    "workspace"         # the document (Workspace) and the bodies of its commands
    "commands report")  # commands made of the workspace's own; the report of a run

# Files that may include one header above their layer, each for a stated reason ("file:header"
# each). None is left: the window's handlers that once were Workspace's live in its model.
set(TAMREL_CORE_EXEMPTIONS "")

if(NOT CORE_DIR OR NOT IS_DIRECTORY "${CORE_DIR}")
  message(FATAL_ERROR "CORE_DIR must name the core's source folder (given: '${CORE_DIR}')")
endif()
get_filename_component(CORE_DIR "${CORE_DIR}" ABSOLUTE)

set(level 0)
foreach(layer IN LISTS TAMREL_CORE_LAYERS)
  math(EXPR level "${level} + 1")
  string(REPLACE " " ";" folders "${layer}")
  foreach(folder IN LISTS folders)
    set(layer_of_${folder} ${level})
  endforeach()
endforeach()

# The folder a path of the core begins with; empty for a path without one.
function(folder_of path out)
  set(folder "")
  if(path MATCHES "^([^/]+)/")
    set(folder "${CMAKE_MATCH_1}")
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

set(violations "")
file(GLOB_RECURSE sources RELATIVE "${CORE_DIR}" "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")
list(SORT sources)
foreach(source IN LISTS sources)
  folder_of("${source}" folder)
  if(folder STREQUAL "")
    list(APPEND violations "${source}: lies in no folder of the core")
    continue()
  endif()
  if(NOT DEFINED layer_of_${folder})
    list(APPEND violations "${source}: the folder '${folder}' has no layer")
    continue()
  endif()
  set(own ${layer_of_${folder}})
  file(STRINGS "${CORE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    if("${source}:${header}" IN_LIST TAMREL_CORE_EXEMPTIONS)
      continue()
    endif()
    folder_of("${header}" target)
    if(target STREQUAL "")
      list(APPEND violations "${source}: includes \"${header}\" without its folder")
    elseif(target STREQUAL folder)
      # a header of its own folder
    elseif(NOT DEFINED layer_of_${target})
      list(APPEND violations "${source}: includes \"${header}\", which is not in a folder of the core")
    elseif(layer_of_${target} EQUAL own)
      list(APPEND violations "${source}: includes \"${header}\" of its own layer (${folder} and ${target})")
    elseif(layer_of_${target} GREATER own)
      list(APPEND violations "${source}: includes \"${header}\", a layer above its own (${target} over ${folder})")
    endif()
  endforeach()
endforeach()

if(violations)
  list(LENGTH violations count)
  string(REPLACE ";" "\n  " listing "${violations}")
  message(FATAL_ERROR "${count} include(s) against the core's layers:\n  ${listing}")
endif()
list(LENGTH sources count)
message(STATUS "The core's layers hold: ${count} files checked")
