# cmake -DROOT=<source>/oru -P public_headers.cmake: fails when a public header includes one named
# *_internal.h (those are not installed, so such a header would not compile in an installed tree),
# or declares a test hook or test double: a name with ForTesting, OnThisThread, Fake or Recorder
# in it. Hooks belong in an internal header, doubles in tests/support/.
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE headers RELATIVE ${ROOT} ${ROOT}/*.h)
set(bad "")
foreach(h ${headers})
  if(h MATCHES "_internal\\.h$")
    continue()
  endif()
  file(STRINGS ${ROOT}/${h} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*_internal\\.h[\">]")
  foreach(line ${lines})
    list(APPEND bad "${h}: ${line}")
  endforeach()
  # Comment lines may name the doubles; code lines may not.
  file(STRINGS ${ROOT}/${h} lines REGEX "[A-Za-z0-9_]*(ForTesting|OnThisThread|Fake|Recorder)")
  foreach(line ${lines})
    if(NOT line MATCHES "^[ \t]*//")
      string(REPLACE ";" "" line "${line}")  # a list item may not hold the separator
      list(APPEND bad "${h}: test hook in an installed header: ${line}")
    endif()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "public headers include internal ones or declare test hooks:\n  ${text}")
endif()
list(LENGTH headers count)
message(STATUS "${count} headers, none public including an internal one or declaring a test hook")
