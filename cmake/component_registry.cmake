# Writes the component sweep's registry: a translation unit that includes every header under the
# given folders and names every class declared at namespace level in them, so that no list of
# classes is kept by hand. The test's registry template then keeps only the concrete,
# default-constructible components and data assets (type traits), so over-inclusion is harmless.
#
# Run as a script: cmake -DROOT=<repo> -DFOLDERS=framework,game -DOUTPUT=<file.cpp>
#                        -P component_registry.cmake
# The output is rewritten only when its text changes, so an unrelated header edit does not
# recompile it.
#
# What it reads relies on the repository's formatting (scripts/check-format holds it in CI):
# namespace blocks open with "namespace A::B {" at the start of a line; a class at namespace level
# starts its line with "class Name :" or "class Name {" while only namespace braces are open
# (braces are counted outside comments and literals); a template's head starts its own line.

cmake_minimum_required(VERSION 3.25)

foreach(required ROOT FOLDERS OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "component_registry.cmake: ${required} is not set")
  endif()
endforeach()

string(REPLACE "," ";" folders "${FOLDERS}")
set(headers)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h")
  list(APPEND headers ${found})
endforeach()
list(SORT headers)

set(includes "")
set(entries "")
foreach(header IN LISTS headers)
  file(READ "${ROOT}/${header}" text)
  # One list element per line: semicolons would split lines and brackets would join them in a
  # CMake list; a semicolon is kept as "@end@" to tell where a declaration ends.
  string(REGEX REPLACE "[][]" " " text "${text}")
  string(REPLACE ";" "@end@" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(stack)
  set(depth 0)
  set(templateHead 0)
  set(named 0)
  foreach(line IN LISTS lines)
    # Braces are counted outside comments, text and character literals.
    string(REGEX REPLACE "//.*$" "" code "${line}")
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" code "${code}")
    string(REGEX REPLACE "'([^'\\\\]|\\\\.)'" "' '" code "${code}")
    list(LENGTH stack namespaces)
    if(code MATCHES "^namespace ([A-Za-z0-9_:]*) *{")
      set(name "${CMAKE_MATCH_1}")
      if(name STREQUAL "")
        set(name "<anonymous>")
      endif()
      list(APPEND stack "${name}")
      math(EXPR depth "${depth} + 1")
      string(REGEX REPLACE "^namespace [A-Za-z0-9_:]* *{" "" code "${code}")
    elseif(depth EQUAL namespaces
           AND code MATCHES "^(class|struct) ([A-Za-z_][A-Za-z0-9_]*)( final)?( :| {|$)")
      set(class "${CMAKE_MATCH_2}")
      list(JOIN stack "::" scope)
      if(templateHead)
        set(scope "")
      endif()
      # Anonymous namespaces and names outside the system's own are out of the sweep's reach;
      # the global namespace holds a few components of the system's too (the analytics reporter,
      # the test aids).
      if(NOT stack AND NOT templateHead)
        string(APPEND entries "        Describe<::${class}>(\"${class}\"),\n")
        set(named 1)
      elseif(stack AND NOT "<anonymous>" IN_LIST stack AND scope MATCHES "^Kelm(::|$)")
        string(APPEND entries "        Describe<::${scope}::${class}>(\"${scope}::${class}\"),\n")
        set(named 1)
      endif()
    endif()
    string(REGEX MATCHALL "{" opens "${code}")
    string(REGEX MATCHALL "}" closes "${code}")
    list(LENGTH opens opened)
    list(LENGTH closes closed)
    math(EXPR depth "${depth} + ${opened} - ${closed}")
    list(LENGTH stack namespaces)
    while(namespaces GREATER depth)
      list(POP_BACK stack)
      math(EXPR namespaces "${namespaces} - 1")
    endwhile()
    if(depth LESS 0)
      message(FATAL_ERROR "${header}: more braces close than open")
    endif()
    # A template's head (with its requires clause) runs from "template" to its first brace or
    # semicolon; the class named there is a template.
    if(code MATCHES "^template")
      set(templateHead 1)
    endif()
    if(code MATCHES "[{}]|@end@")
      set(templateHead 0)
    endif()
  endforeach()
  if(NOT depth EQUAL 0)
    message(FATAL_ERROR "${header}: a brace never closes")
  endif()
  if(named)
    string(APPEND includes "#include \"${header}\"\n")
  endif()
endforeach()

set(content "// Made by cmake/component_registry.cmake from the headers of ${FOLDERS}; not to be edited.
${includes}
#include \"tests/game/component_sweep_test_support.h\"

namespace component_sweep {

const std::vector<ClassEntry>& AllClasses() {
    static const std::vector<ClassEntry> entries = Kept({
${entries}    });
    return entries;
}

}  // namespace component_sweep
")

set(staged "${OUTPUT}.staged")
file(WRITE "${staged}" "${content}")
file(COPY_FILE "${staged}" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${staged}")
