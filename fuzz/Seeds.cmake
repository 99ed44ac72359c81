# SPDX-License-Identifier: GPL-3.0-or-later
# The fuzz targets built with any compiler over a plain main that runs their seed corpus once,
# as tests of the ordinary build: a change of the interfaces they use, or of the behaviour
# their invariants describe, shows in every test run and not only when fuzzing.
file(GLOB FUZZ_SEED_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz_*.cpp)
foreach(src ${FUZZ_SEED_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  string(REPLACE "fuzz_" "" corpus ${name})
  add_executable(${name}_seeds ${src} ${CMAKE_CURRENT_LIST_DIR}/SeedDriver.cpp)
  target_include_directories(${name}_seeds PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(${name}_seeds PRIVATE tamrel_core tamrel_warnings)
  add_test(NAME FuzzSeeds.${corpus} COMMAND ${name}_seeds ${CMAKE_CURRENT_LIST_DIR}/corpus/${corpus})
  set_tests_properties(FuzzSeeds.${corpus} PROPERTIES LABELS core)
endforeach()
