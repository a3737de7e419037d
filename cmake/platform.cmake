# Picks the platform back end and reads what it needs from its own file, cmake/platform_<name>.cmake.
# Adding a back end means adding that file (and the folder oru/platform/<name>/); nothing else in
# the build names a system.
#
# A back end's file finds its system libraries and sets:
#   ORU_PLATFORM_LIBRARIES         what oru_platform links, privately
#   ORU_PLATFORM_PKG_MODULES       the pkg-config modules among them, as PREFIX:module (the prefix
#                                  of their PkgConfig:: targets), for OruConfig.cmake and oru.pc
#   ORU_PLATFORM_BEHIND_LIBRARIES  what a test or benchmark that drives the back end from behind
#                                  links: tests/platform/<name>/, *_<name>_test.cpp, bench/*_<name>.cpp
#   ORU_PLATFORM_PACKAGE           how the game and the library are handed out: deb (a Debian tree,
#                                  data under share/) or zip (one folder, data beside the program)
# and defines oru_platform_program(TARGET [WINDOWED] [RESOURCES FILE.in] [DEPENDS FILE...]
# [AFTER TARGET...]): makes TARGET a program of that system (a windowed one with WINDOWED), with
# what the system asks of every program and the resources FILE.in describes where the system has
# them.

file(GLOB oru_platform_files RELATIVE ${CMAKE_CURRENT_LIST_DIR}
     ${CMAKE_CURRENT_LIST_DIR}/platform_*.cmake)
set(ORU_KNOWN_PLATFORMS)
foreach(f ${oru_platform_files})
  string(REGEX REPLACE "^platform_(.*)\\.cmake$" "\\1" name ${f})
  list(APPEND ORU_KNOWN_PLATFORMS ${name})
endforeach()

# SDL and its companions on Linux, the system's own services on Windows.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  set(oru_default_platform win32)
else()
  set(oru_default_platform sdl)
endif()
string(REPLACE ";" ", " oru_known_text "${ORU_KNOWN_PLATFORMS}")
set(ORU_PLATFORM ${oru_default_platform} CACHE STRING "Platform back end: ${oru_known_text}")
set_property(CACHE ORU_PLATFORM PROPERTY STRINGS ${ORU_KNOWN_PLATFORMS})
if(NOT ORU_PLATFORM IN_LIST ORU_KNOWN_PLATFORMS)
  message(FATAL_ERROR "ORU_PLATFORM must be one of ${oru_known_text}, not '${ORU_PLATFORM}'")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/platform_${ORU_PLATFORM}.cmake)
if(NOT ORU_PLATFORM_PACKAGE MATCHES "^(deb|zip)$")
  message(FATAL_ERROR "cmake/platform_${ORU_PLATFORM}.cmake sets ORU_PLATFORM_PACKAGE to deb or "
                      "zip, not '${ORU_PLATFORM_PACKAGE}'")
endif()

# The file-name suffixes of the other back ends' tests and benchmarks, which this build leaves out.
set(ORU_OTHER_PLATFORMS ${ORU_KNOWN_PLATFORMS})
list(REMOVE_ITEM ORU_OTHER_PLATFORMS ${ORU_PLATFORM})
string(REPLACE ";" "|" oru_others "${ORU_OTHER_PLATFORMS}")

# oru_platform_sources(OUT FILES...): FILES without those named *_<other back end>_test.cpp or
# *_<other back end>.cpp; OUT_BEHIND is true when one of them is named after this back end.
function(oru_platform_sources out)
  set(kept ${ARGN})
  if(oru_others)
    list(FILTER kept EXCLUDE REGEX "_(${oru_others})(_test)?\\.cpp$")
  endif()
  set(behind ${kept})
  list(FILTER behind INCLUDE REGEX "_${ORU_PLATFORM}(_test)?\\.cpp$")
  set(${out} ${kept} PARENT_SCOPE)
  if(behind)
    set(${out}_BEHIND TRUE PARENT_SCOPE)
  else()
    set(${out}_BEHIND FALSE PARENT_SCOPE)
  endif()
endfunction()
