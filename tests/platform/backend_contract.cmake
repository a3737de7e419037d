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
    if(line MATCHES "^ *(class|struct|namespace) ([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND private_scopes ${CMAKE_MATCH_2})
    endif()
  endforeach()
endforeach()
list(REMOVE_ITEM private_scopes oru)

# The back end's objects: those under <target>.dir/<back end>/ and .dir/defaults/.
set(objects)
foreach(object ${OBJECTS})
  if(object MATCHES "\\.dir/(${BACKEND}|defaults)/")
    list(APPEND objects ${object})
  endif()
endforeach()
if(NOT objects)
  message(FATAL_ERROR "no object file of the ${BACKEND} back end among ${OBJECTS}")
endif()
execute_process(COMMAND ${NM} -C --defined-only ${objects} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on the back end's objects")
endif()

# Functions with external linkage (T) in oru::, without their parameters and ABI tags.
string(REPLACE "\n" ";" symbols "${symbols}")
set(defined)
foreach(symbol ${symbols})
  if(NOT symbol MATCHES "^[0-9a-fA-F]+ T oru::(.*)$")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  if(name MATCHES "anonymous namespace")
    continue()
  endif()
  string(REGEX REPLACE "\\[abi:[a-z0-9]+\\]" "" name "${name}")
  string(REGEX REPLACE "\\(.*$" "" name "${name}")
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
