# SPDX-License-Identifier: GPL-3.0-or-later
# The resources that every Windows executable of Tamrel carries:
#   tamrel_windows_resources(TARGET DESCRIPTION text DESCRIPTION_RU text [WINDOW])
# adds to TARGET the application icon (IDI_TAMREL), the manifest (common controls 6,
# per-monitor DPI awareness, Windows 10 and 11, asInvoker) and the version information
# (the project's version, product "Tamrel", the licence GPL-3.0-or-later, the file
# descriptions in English and in Russian). WINDOW adds the pictures of the window (the tree
# images and the picture buttons' icons, resources/windows/window-icons.rc). The target's code
# finds the ids in "ResourceIds.h". Does nothing when not building for Windows.
set(TAMREL_RESOURCES_DIR ${CMAKE_CURRENT_LIST_DIR}/../resources)
cmake_path(NORMAL_PATH TAMREL_RESOURCES_DIR)
if(WIN32)
  enable_language(RC)
endif()

function(tamrel_windows_resources target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "WINDOW" "DESCRIPTION;DESCRIPTION_RU" "")
  if(NOT WIN32)
    return()
  endif()
  if(NOT ARG_DESCRIPTION OR NOT ARG_DESCRIPTION_RU)
    message(FATAL_ERROR "tamrel_windows_resources(${target}): DESCRIPTION and DESCRIPTION_RU are needed")
  endif()
  set(windows ${TAMREL_RESOURCES_DIR}/windows)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}-resources)

  # The version as Windows writes it: four numbers, the missing ones 0 (a manifest's assembly
  # version must have all four, or Windows refuses to start the program).
  set(numbers "")
  foreach(part IN ITEMS "${PROJECT_VERSION_MAJOR}" "${PROJECT_VERSION_MINOR}" "${PROJECT_VERSION_PATCH}" "${PROJECT_VERSION_TWEAK}")
    if(part STREQUAL "")
      set(part 0)
    endif()
    list(APPEND numbers ${part})
  endforeach()
  list(JOIN numbers "," TAMREL_RC_VERSION_COMMAS)
  list(JOIN numbers "." TAMREL_RC_VERSION_DOTTED)

  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(TAMREL_RC_FILE_NAME ${output_name}.exe)
  set(TAMREL_RC_INTERNAL_NAME ${output_name})
  set(TAMREL_RC_DESCRIPTION ${ARG_DESCRIPTION})
  set(TAMREL_RC_DESCRIPTION_RU ${ARG_DESCRIPTION_RU})
  set(TAMREL_RC_ICON ${windows}/icons/tamrel.ico)
  set(TAMREL_RC_MANIFEST ${out}/${output_name}.exe.manifest)
  set(TAMREL_RC_WINDOW_ICONS "")
  if(ARG_WINDOW)
    set(TAMREL_RC_WINDOW_ICONS "\n#include \"window-icons.rc\"")
  endif()
  configure_file(${windows}/tamrel.manifest.in ${TAMREL_RC_MANIFEST} @ONLY)
  configure_file(${windows}/version.rc.in ${out}/${target}.rc @ONLY)

  target_sources(${target} PRIVATE ${out}/${target}.rc)
  target_include_directories(${target} PRIVATE ${windows})
  # The resource compiler does not see what the .rc pulls in: rebuild it when any of it changes.
  file(GLOB icons CONFIGURE_DEPENDS ${windows}/icons/*.ico)
  set_source_files_properties(${out}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${icons};${TAMREL_RC_MANIFEST};${windows}/ResourceIds.h;${windows}/window-icons.rc")
endfunction()
