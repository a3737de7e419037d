# The back-end contract (oru/platform/backend_internal.h) against what the back end's object files
# define, so the list cannot drift from the code; runs on the build machine, cross builds too.
add_test(NAME backend_contract
  COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM}
          -DCONTRACT=${PROJECT_SOURCE_DIR}/oru/platform/backend_internal.h
          -DBACKEND_DIR=${PROJECT_SOURCE_DIR}/oru/platform/${ORU_PLATFORM}
          -DBACKEND=${ORU_PLATFORM} "-DOBJECTS=$<TARGET_OBJECTS:oru_platform>"
          -P ${CMAKE_CURRENT_LIST_DIR}/backend_contract.cmake)
