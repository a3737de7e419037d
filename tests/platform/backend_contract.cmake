# Compares the oru:: functions a back end defines with the contract's list and fails naming the
# ones that differ. Arguments (-D): NM, CONTRACT (the header), BACKEND (its name), BACKEND_DIR
# (oru/platform/<name>/, for its own *_internal.h files) and OBJECTS (the platform library's
# object files; those built from the back end's folder and from defaults/ are the back end's).
#
# A function declared in one of the back end's own *_internal.h files (or a member of a type or
# namespace declared there) is its private business and is left out.
cmake_minimum_required(VERSION 3.20)

# The contract's names: the lines "// * Name: what it must do".
file(STRINGS ${CONTRACT} lines REGEX "^// \\* [A-Za-z0-9_:~=]+:")
set(contract)
foreach(line ${lines})
  string(REGEX REPLACE "^// \\* ([A-Za-z0-9_:~=]+):.*" "\\1" name "${line}")
  list(APPEND contract ${name})
endforeach()
list(LENGTH contract count)
if(count EQUAL 0)
  message(FATAL_ERROR "${CONTRACT} lists no function (lines \"// * Name: ...\")")
endif()
list(REMOVE_DUPLICATES contract)

# What the back end keeps to itself: functions, types and namespaces its *_internal.h declare.
set(private_functions)
set(private_scopes)
file(GLOB headers ${BACKEND_DIR}/*_internal.h)
foreach(header ${headers})
  file(STRINGS ${header} code REGEX "^[^/#]")
  foreach(line ${code})
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(" calls "${line}")
    foreach(call ${calls})
      string(REPLACE "(" "" call ${call})
      list(APPEND private_functions ${call})
    endforeach()
    if(line MATCHES "^ *(class|struct|namespace) ([A-Za-z_][A-Za-z0-9_:]*)")
      string(REPLACE "::" ";" scopes "${CMAKE_MATCH_2}")
      list(APPEND private_scopes ${scopes})
    endif()
  endforeach()
endforeach()
list(REMOVE_ITEM private_scopes oru)

# The back end's objects: those under <target>.dir/<back end>/ and .dir/defaults/; the rest are
# the portable code's.
set(objects)
set(portable_objects)
foreach(object ${OBJECTS})
  if(object MATCHES "\\.dir/(${BACKEND}|defaults)/")
    list(APPEND objects ${object})
  else()
    list(APPEND portable_objects ${object})
  endif()
endforeach()
if(NOT objects)
  message(FATAL_ERROR "no object file of the ${BACKEND} back end among ${OBJECTS}")
endif()

# oru_functions(OUT OBJECTS...): the functions with external linkage (T) in oru:: the objects
# define, without their parameters and ABI tags.
function(oru_functions out)
  execute_process(COMMAND ${NM} -C --defined-only ${ARGN} OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${ARGN}")
  endif()
  string(REPLACE "\n" ";" symbols "${symbols}")
  set(names)
  foreach(symbol ${symbols})
    if(symbol MATCHES "anonymous namespace" OR NOT symbol MATCHES "^[0-9a-fA-F]+ T oru::(.*)$")
      continue()
    endif()
    string(REGEX REPLACE "\\[abi:[a-z0-9]+\\]" "" name "${CMAKE_MATCH_1}")
    string(REGEX REPLACE "\\(.*$" "" name "${name}")
    list(APPEND names "${name}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# A function the portable objects define as well is an inline one of a header (a COFF object
# marks those T, not W), not the back end's.
oru_functions(back_end_functions ${objects})
set(portable_functions)
if(portable_objects)
  oru_functions(portable_functions ${portable_objects})
endif()
set(defined)
foreach(name ${back_end_functions})
  if(name IN_LIST portable_functions)
    continue()
  endif()
  string(REPLACE "::" ";" parts "${name}")
  list(GET parts 0 first)
  list(LENGTH parts depth)
  if(first IN_LIST private_scopes OR (depth EQUAL 1 AND first IN_LIST private_functions))
    continue()
  endif()
  list(APPEND defined "${name}")
endforeach()
list(REMOVE_DUPLICATES defined)

set(unlisted ${defined})
list(REMOVE_ITEM unlisted ${contract})
set(missing ${contract})
list(REMOVE_ITEM missing ${defined})
if(unlisted OR missing)
  string(REPLACE ";" ", " unlisted "${unlisted}")
  string(REPLACE ";" ", " missing "${missing}")
  message(FATAL_ERROR "the ${BACKEND} back end and ${CONTRACT} differ:\n"
                      "  defined but not in the contract: ${unlisted}\n"
                      "  in the contract but not defined: ${missing}")
endif()
list(LENGTH defined count)
message(STATUS "the ${BACKEND} back end defines the ${count} functions the contract lists")
