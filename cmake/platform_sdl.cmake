# The SDL back end (oru/platform/sdl/, Linux): SDL2 for windows, events, sound and joysticks,
# FluidSynth for the MIDI synthesizer, FreeType and fontconfig for text, libsamplerate for
# resampling wave sounds. Found with pkg-config.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FLUIDSYNTH REQUIRED IMPORTED_TARGET fluidsynth)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(SAMPLERATE REQUIRED IMPORTED_TARGET samplerate)

set(ORU_PLATFORM_LIBRARIES PkgConfig::SDL2 PkgConfig::FLUIDSYNTH PkgConfig::FREETYPE
    PkgConfig::FONTCONFIG PkgConfig::SAMPLERATE)
set(ORU_PLATFORM_PKG_MODULES SDL2:sdl2 FLUIDSYNTH:fluidsynth FREETYPE:freetype2
    FONTCONFIG:fontconfig SAMPLERATE:samplerate)
# The back end's tests build SDL events and drive a virtual joystick; its benchmarks measure
# SDL's own blitters and the SoundFont synthesizer as yardsticks.
set(ORU_PLATFORM_BEHIND_LIBRARIES PkgConfig::SDL2)
set(ORU_PLATFORM_PACKAGE deb)

# An SDL program is a plain executable; the game's desktop entry and icons install beside it.
function(oru_platform_program target)
endfunction()
