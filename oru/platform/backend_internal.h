// What a back end (oru/platform/<name>/) provides: every oru:: function the portable platform code
// and the library above call and only the system can do, grouped by service, each with what it
// must do. A new back end defines all of these and nothing else outside its own *_internal.h
// files; the portable files in oru/platform/ do the rest.
//
// Most of the functions are declared in the public headers (named in each group), where their
// full behaviour is documented; this file lists them and says what the back end owes. A back
// end may take a portable default from oru/platform/defaults/ instead of writing its own: the
// build compiles defaults/<file>.cpp unless the back end has a <file>.cpp of its own.
//
// Internal: it names the portable code's own internal types (WindowRecord, WindowCanvas) and
// the hooks it calls, none of which the library's users see, so it is never installed.
//
// The list is checked: the test backend_contract (tests/platform/contract.cmake) compares the
// oru:: functions the back end's object files define with the lines below that start with
// "// * ", and fails naming any that differ. Keep one name a line there; the text after the
// colon is free.
#pragma once

#include <cstdint>

#include "oru/platform/audio_device.h"
#include "oru/platform/clock.h"
#include "oru/platform/display.h"
#include "oru/platform/display_internal.h"
#include "oru/platform/draw_context.h"
#include "oru/platform/event_loop.h"
#include "oru/platform/files.h"
#include "oru/platform/joystick.h"
#include "oru/platform/message_queue_internal.h"
#include "oru/platform/midi_synth.h"
#include "oru/platform/native_window.h"
#include "oru/platform/periodic_timer.h"
#include "oru/platform/process.h"
#include "oru/platform/process_internal.h"
#include "oru/platform/resampler.h"
#include "oru/platform/system_cursor_internal.h"
#include "oru/platform/thread_data_internal.h"
#include "oru/platform/threads.h"
#include "oru/platform/window_canvas_internal.h"
#include "oru/platform/window_records_internal.h"

namespace oru {

// ---- Windows and messages (native_window.h, event_loop.h, window_records_internal.h) ---------
// The portable code keeps the message queue (message_queue.cpp), the window records and the
// calls that need nothing but a record (native_window_records.cpp), and the canvas
// (window_canvas.cpp). The back end keeps one NativeWindow per window, derived from
// WindowRecord and holding the system's window, in a WindowList.
//
// * StartVideo: starts the system's window and event services once; false when it cannot, or
//   could only reach a display that shows nothing nobody asked for.
// * VideoStartFailure: why the last StartVideo failed, one line ("" when it did not).
// * RegisterWindowClass: records a class name and its procedure (WindowList::classes).
// * CreateNativeWindow: makes a hidden system window of a registered class, adds its record
//   (WindowList::Add) and ends with AnnounceCreatedWindow.
// * DestroyNativeWindow: WindowList::BeginDestroy, then frees the system window.
// * OpenWindowRecord: the record of an open window, null otherwise (any thread).
// * MainNativeWindow: the oldest open window, or null.
// * ShowNativeWindow: shows, hides, maximises, minimises or restores (SW_* commands).
// * SetWindowCaption: the title bar text, UTF-8.
// * GetClientSize: the drawable size in pixels.
// * SetClientSize: resizes the client area within the window's size limits.
// * PresentCanvas: uploads the canvas's changed part (or all of it) and shows it. Primary thread.
// * PostShowRequest: from any thread, asks the primary thread to call PresentCanvas for a window.
// * GetMessage: waits for the next message: the portable queue's first, else the system's events
//   translated into messages (keys through RecordKeyEvent, mouse, size, focus, close). Primary
//   thread.
// * PeekMessage: as GetMessage without waiting. Primary thread.
// * ClosePending: whether a close request waits, in the portable queue or the system's.
// * WakeMessageLoop: wakes GetMessage's wait from any thread; cheap, coalescing, called with the
//   queue's lock held.
// * GetActiveWindow: the focused window, else the oldest open one, else null.

// ---- Display and full screen (display.h) -----------------------------------------------------
// The portable Display keeps the surfaces, palette and lost state, and WindowFullScreen
// (display_internal.h) makes the game's window cover the screen: the order of taking it over and
// giving it back, the mode, the surfaces lost while it is minimised or inactive. The back end
// derives from it and fills in its hooks with the system's window calls (CoverScreen,
// UncoverScreen, ScaleWholeNumbers), sending its window events to WindowActivated.
//
// * CreateSystemDisplay: the system's full-screen display, or null when there is none.

// ---- Drawing and fonts (draw_context.h) ------------------------------------------------------
// The portable DrawContext draws into 8-bit pixels, and font.cpp keeps the cell-height rules
// (font_cell_internal.h) every face is fitted to; the back end finds faces and renders text from
// code page 932 bytes, keeping its faces (Font::Face) for the whole run.
//
// * Font::Font: a font of a face (null: none), its metrics fitted by FitToCellHeight.
// * Font::Create: picks a face for the parameters (size, weight, family); a font with no face
//   when none is installed.
// * Font::Extent: the size a text takes, in pixels.
// * Font::Render: writes the text's set pixels, clipped, as one palette index.

// ---- Clock and sleep (clock.h) ---------------------------------------------------------------
// The test seams (SetClockSource, SetSleepFunction) are portable (clock.cpp); the default
// (defaults/clock.cpp) reads the standard steady clock and sleeps with the standard library.
//
// * SystemTimeMs: milliseconds from a monotonic clock, wrapping at 2^32, exact to 1 ms. Any
//   thread.
std::uint32_t SystemTimeMs();
// * SystemSleepMs: sleeps ms milliseconds; 0 gives up the processor once. Any thread.
void SystemSleepMs(std::uint32_t ms);

// ---- Threads and timers (threads.h, periodic_timer.h, thread_data_internal.h) ----------------
// The library's thread ids and the timers' event ids are portable (thread_ids.cpp,
// ids_internal.h). The defaults run on the standard library: the thread registry
// (defaults/thread_registry.cpp) starts std::threads and joins them in WaitForThread, the timer
// (defaults/periodic_timer.cpp) runs each timer on a std::thread of its own. A back end whose
// system joins threads otherwise, or has a timer service, replaces the file.
//
// * CreateThread: starts a thread at once; its id, or 0.
// * WaitForThread: waits for a thread's end with a timeout; see threads.h for the ids it takes.
// * RaiseThreadPriority: asks for real-time scheduling, else a raised priority; false if refused.
// * ReleaseThreadData: frees what the system's libraries keep for the calling thread; every
//   thread the platform starts calls it last.
// * PeriodicTimer::PeriodicTimer: an idle timer.
// * PeriodicTimer::~PeriodicTimer: stops; must work from inside the timer's own tick.
// * PeriodicTimer::Start: a new event every periodMs from now, its id from NextTimerEventId.
// * PeriodicTimer::Stop: no tick starts after it returns; never waits for the timer thread.
// * PeriodicTimer::Id: the running event's id, 0 when none runs.
// * PeriodicTimer::SetTimeCritical: the timer thread calls RaiseThreadPriority once, on its next
//   wake-up.

// ---- Files (files.h) -------------------------------------------------------------------------
// The portable code keeps what is only text about names (file_names.cpp) and FileHandle's move
// (file_handle.cpp); the back end opens, examines, renames and removes files, with the fault
// of the last call kept per thread.
//
// * LastFileFault: the calling thread's last file fault, as a FileFault.
// * LastFileFaultText: the system's words for it.
// * ExamineFile: fills FileFacts (kind, size, times, permissions), following links or not.
// * FileHandle::Examine: the same for an open file.
// * FileHandle::Read: reads up to size bytes; the count, 0 at the end, -1 on a fault.
// * FileHandle::WriteAll: writes everything or fails.
// * FileHandle::Empty: cuts the file to nothing.
// * FileHandle::FlushToDisk: waits until the contents are on the disk.
// * FileHandle::SetPermissions: the file's permission bits, where the system has them.
// * FileHandle::Close: closes; false when the system reports a fault on closing.
// * FileHandle::IntoStream: hands the open file over to a std::FILE*.
// * OpenSystemFile: opens or creates a file as FileOpening says.
// * NewFilePermissions: the permissions a new file gets (the process's mask applied).
// * CreateTemporaryFileBeside: a new file with a unique name in the target's folder.
// * RenameFile: renames, replacing the target or not, in one step where the system can.
// * RemoveFile: removes a file.
// * ResolvedPath: the name with every link resolved; "" when it cannot be.
// * CreationPath: where a file of this name would be created, links in the folder resolved.
// * AbsolutePath: the name made absolute against the current folder.
// * ExecutablePath: the running program's own path.
// * FolderOf: the folder part of a path.
// * FolderSeparators: the characters that separate folders ("/", or "\\/").
// * CurrentFolder: the current folder.
// * EnterFolder: makes a folder the current one.
// * ReservedNameReason: why the system refuses a name as a file's (a device name, say), or null.
// * OpenFileStream: std::fopen with a UTF-8 name.

// ---- Sound device and resampling (audio_device.h, resampler.h) -------------------------------
// The portable AudioMixer mixes float stereo; the back end opens the device and, where it
// mixes in software, runs the mixer from its audio callback. Resample and ConvertedFrames are
// portable (resampler.cpp); the default converter (defaults/resampler.cpp) is a windowed-sinc
// filter.
//
// * SharedVoiceDevice: the shared device's voices, opened on the first call; null without one.
// * SharedAudioMixer: the shared device's mixer; null without a device or where the back end
//   does not mix.
// * CloseSharedAudioDevice: closes the device and so ends the system's audio thread.
// * CanResample: whether the converter takes the two rates.
// * ConvertRate: converts frames interleaved float frames between two different rates CanResample
//   takes into exactly outFrames frames at out (zeroed beforehand); false when it fails.
bool ConvertRate(const float* in, std::uint64_t frames, int channels, int inRate, int outRate,
                 float* out, std::uint64_t outFrames);

// ---- MIDI synthesizer (midi_synth.h) ---------------------------------------------------------
// The portable MidiSynthLoader loads on a thread of its own and the portable sequencer sends
// messages; the back end makes the synthesizer.
//
// * MidiSynth::Create: the system's synthesizer (a SoundFont one rendered by the mixer, or the
//   system's MIDI output); null when there is none.
// * SoundFontReadsOnThisThread: how often the calling thread read a SoundFont (a test hook,
//   declared in midi_synth_internal.h).
// * SharedMidiSynthLoader: the loader of the shared synthesizer, not started.
// * MidiSynthDeviceName: the product name of device -1 or 0.
// * FindSoundFont: the SoundFont to load, "" for none.

// ---- Input: keys, joystick, mouse (keystate.h, joystick.h, system_cursor_internal.h) ---------
// Keys reach the portable key flags through GetMessage's translation (RecordKeyEvent); the
// portable joystick store keeps snapshots the back end publishes (SetJoystickSnapshot) from
// its own reading of the pads.
//
// * JoystickStartUp: starts reading the pads once; false when the service cannot start.
// * SystemCursorPos: the pointer in the client coordinates of the window under it; false if not
//   known.
// * ApplyToSystemCursor: shows or hides the system's cursor.

// ---- Process and signals (process.h, process_internal.h) -------------------------------------
//
// * Utf8Arguments: the program's arguments as UTF-8.
// * AttachParentConsole: output of a windowed program reaches the console that started it.
// * ModuleInstance: a non-null value unique to the program.
// * OnPrimaryThread: whether the calling thread is the one that runs main.
// * InstallCloseSignals: interrupt signals become close requests (RequestClose).
// * CloseSignalsScope::CloseSignalsScope: installs them for a scope, unless they already are.
// * CloseSignalsScope::~CloseSignalsScope: takes back what it installed.
// * InstallCleanupSignals: runs a cleanup, then ends the process as the signal would have.
// * EndSoundAndInputThreads: ends the synthesizer's loader, the audio device and any input
//   thread the back end keeps.
// * EndServiceThreads: ends every thread the platform started, before main returns.
// * UseHeadlessBackEnd: makes whatever might still reach for a device take a stand-in.

}  // namespace oru
