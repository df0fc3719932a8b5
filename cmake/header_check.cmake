# Every header must compile on its own, included first, and twice (its guard holds). One
# generated translation unit per header, compiled as an object library that nothing links:
# a header that leans on what its includer happened to include before it fails the build.
function(kelm_header_check target)
  set(headers)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND headers ${found})
  endforeach()
  list(SORT headers)
  set(units)
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "\\.h$" ".cpp" unit ${CMAKE_CURRENT_BINARY_DIR}/${target}/${header})
    # Written only when the text changes, so that a new configure rebuilds nothing.
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${header}\"\n#include \"${header}\"\n" @ONLY)
    list(APPEND units ${unit})
  endforeach()
  add_library(${target} OBJECT ${units})
  target_link_libraries(${target} PRIVATE game GTest::gmock GTest::gtest kelm_warnings)
  # Only whether it compiles counts: no optimisation and no debug information to make.
  target_compile_options(${target} PRIVATE -O0 -g0)
  # The engine's service-private headers name the platform libraries it links privately (their
  # targets are visible in the engine's folder only): their include folders, as system ones.
  set(engine_includes $<TARGET_PROPERTY:engine,INCLUDE_DIRECTORIES>)
  target_include_directories(${target} SYSTEM PRIVATE
                             $<FILTER:${engine_includes},EXCLUDE,^${PROJECT_SOURCE_DIR}/?$>)
  target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:engine,COMPILE_DEFINITIONS>)
endfunction()
