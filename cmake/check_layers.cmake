# Fails when an include runs against the layers: engine below framework below game, and within
# the game the characters, then the level run, then its screens, then the content that builds
# the scenes from all of them. Run as a test: cmake -DROOT=<repo> -P check_layers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "check_layers: pass -DROOT=<repository root>")
endif()
# Each rule: the folder whose files are checked, then the include prefix none of them may use.
set(rules
    "engine|framework/" "engine|game/" "engine|app/"
    "framework|game/" "framework|app/"
    "game/characters|game/level_run/" "game/characters|game/ui/" "game/characters|game/content/"
    "game/level_run|game/ui/" "game/level_run|game/content/"
    "game/ui|game/content/"
    "game|app/")
set(faults 0)
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 dir)
  list(GET parts 1 forbidden)
  file(GLOB_RECURSE files RELATIVE ${ROOT} ${ROOT}/${dir}/*.h ${ROOT}/${dir}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"${forbidden}")
    foreach(line IN LISTS lines)
      string(STRIP "${line}" line)
      message(SEND_ERROR "check_layers: ${file} (under ${dir}/) must not include ${forbidden}: ${line}")
      math(EXPR faults "${faults} + 1")
    endforeach()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "check_layers: ${faults} include(s) against the layers")
endif()
message(STATUS "check_layers: every include follows the layers")
