# SPDX-License-Identifier: GPL-3.0-or-later
# The layering check run over small made-up cores, each a few files with one include line
# apiece, so that it is seen to fail on each kind of include that goes against the order and
# to pass what the order allows.
#   cmake -DCHECK=<CoreLayers.cmake> -DWORK_DIR=<a folder of its own> -P CoreLayersTest.cmake
cmake_minimum_required(VERSION 3.20)

if(NOT CHECK OR NOT WORK_DIR)
  message(FATAL_ERROR "CHECK and WORK_DIR must be given")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")

set(failures "")

# layer_case(NAME EXPECT FRAGMENT FILE|LINE...): a core of the files, each line appended to its
# file; EXPECT is "pass" or "fail", and a failing check must say FRAGMENT.
function(layer_case name expect fragment)
  set(dir "${WORK_DIR}/${name}")
  foreach(entry IN LISTS ARGN)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} file)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${entry}" ${from} -1 line)
    file(APPEND "${dir}/${file}" "${line}\n")
  endforeach()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DCORE_DIR=${dir} -P "${CHECK}" RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(said "${out}${err}")
  if(expect STREQUAL "pass" AND NOT rc EQUAL 0)
    set(failures "${failures}\n${name}: the check refused an allowed core:\n${said}" PARENT_SCOPE)
  elseif(expect STREQUAL "fail" AND rc EQUAL 0)
    set(failures "${failures}\n${name}: the check passed a core that breaks the order" PARENT_SCOPE)
  elseif(expect STREQUAL "fail")
    string(REGEX REPLACE "[ \t\r\n]+" " " flat "${said}")
    string(FIND "${flat}" "${fragment}" at)
    if(at LESS 0)
      set(failures "${failures}\n${name}: the check failed without saying '${fragment}':\n${said}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

layer_case(downward pass ""
           "project/PathTable.cpp|#include \"project/PathTable.h\""
           "project/PathTable.cpp|#include \"text/PathText.h\""
           "project/PathTable.cpp|#include \"sql/Grid.h\""
           "project/PathTable.cpp|#include <vector>"
           "project/PathTable.h|// #include \"workspace/Workspace.h\" named in a comment only"
           "text/PathText.h|#pragma once"
           "commands/MoveCommand.cpp|#include \"workspace/Workspace.h\""
           "commands/MoveCommand.cpp|#include \"find/MoveFinder.h\"")
layer_case(upward fail "text/PathText.h: includes \"project/PathTable.h\", a layer above its own"
           "text/PathText.h|#include \"project/PathTable.h\""
           "project/PathTable.h|#pragma once")
layer_case(model_to_workspace fail "find/MoveFinder.h: includes \"workspace/Workspace.h\", a layer above"
           "find/MoveFinder.h|#include \"workspace/Workspace.h\"")
layer_case(spaced_directive fail "text/Lines.h: includes \"workspace/Workspace.h\""
           "text/Lines.h|  #  include   \"workspace/Workspace.h\"  // the directive spaced out")
layer_case(same_layer fail "sql/Grid.h: includes \"tree/Tree.h\" of its own layer"
           "sql/Grid.h|#include \"tree/Tree.h\"")
layer_case(folder_without_layer fail "the folder 'gui' has no layer"
           "gui/Window.h|#pragma once")
layer_case(file_outside_folders fail "Loose.h: lies in no folder of the core"
           "Loose.h|#pragma once")
layer_case(front_end_header fail "includes \"presentation/MainForm.h\", which is not in a folder of the core"
           "workspace/Save.cpp|#include \"presentation/MainForm.h\"")
layer_case(header_without_folder fail "includes \"Local.h\" without its folder"
           "text/Lines.cpp|#include \"Local.h\"")
layer_case(every_one_listed fail "2 include(s) against the core's layers"
           "text/Lines.cpp|#include \"project/PathTable.h\""
           "platform/FileSystem.h|#include \"tree/Tree.h\"")
# No file is exempt any more: the window's handlers that included the workspace from below it
# live in the window's model, and a file of theirs back in the core is refused.
layer_case(no_handler_below_the_workspace fail "tree/NodeSelection.cpp: includes \"workspace/Workspace.h\""
           "tree/NodeSelection.cpp|#include \"workspace/Workspace.h\"")

file(REMOVE_RECURSE "${WORK_DIR}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
