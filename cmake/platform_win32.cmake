# The Win32 back end (oru/platform/win32/, Windows, cross-built with mingw-w64): the system's own
# services. DirectSound and DirectDraw are loaded at run time, so a machine without them still
# starts; everything else is in the system's libraries.
set(ORU_PLATFORM_LIBRARIES winmm gdi32 user32 shell32)
set(ORU_PLATFORM_PKG_MODULES "")
# The back end's tests make windows, fonts and MIDI devices of their own.
set(ORU_PLATFORM_BEHIND_LIBRARIES user32 gdi32 winmm)
set(ORU_PLATFORM_PACKAGE zip)
# Resource scripts (icons, version, strings) are compiled by windres.
enable_language(RC)

# Every program carries the manifest in cmake/windows/program.manifest (paths longer than 260
# characters, run as the user), which Windows reads as it starts it. WINDOWED: a windowed program
# (no console of its own; main hands its output to the one that started it). RESOURCES: the
# resources (icon, version, strings) that FILE.in, a resource script configured with the build's
# variables, describes. DEPENDS: files the resources read; AFTER: the targets that make them.
function(oru_platform_program target)
  cmake_parse_arguments(arg "WINDOWED" "RESOURCES" "DEPENDS;AFTER" ${ARGN})
  set(manifest_rc ${PROJECT_SOURCE_DIR}/cmake/windows/program_manifest.rc)
  set_source_files_properties(${manifest_rc} PROPERTIES
    OBJECT_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest)
  target_sources(${target} PRIVATE ${manifest_rc})
  if(arg_WINDOWED)
    set_target_properties(${target} PROPERTIES WIN32_EXECUTABLE ON)
  endif()
  if(arg_RESOURCES)
    get_filename_component(rc_name ${arg_RESOURCES} NAME_WLE)
    set(rc_file ${CMAKE_CURRENT_BINARY_DIR}/${rc_name})
    configure_file(${arg_RESOURCES} ${rc_file} @ONLY)
    set_property(SOURCE ${rc_file} APPEND PROPERTY OBJECT_DEPENDS ${arg_DEPENDS})
    if(arg_AFTER)
      add_dependencies(${target} ${arg_AFTER})
    endif()
    target_sources(${target} PRIVATE ${rc_file})
  endif()
endfunction()
