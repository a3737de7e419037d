// MidiRecorder: a MIDI backend for tests, which opens every device (unless told otherwise) and
// records every call; code under test gets it for one MidiOut or as the default backend:
//
//   oru::MidiRecorder recorder;
//   oru::MidiBackend* previous = oru::MidiOut::SetDefaultBackend(&recorder);
//   ... run the code under test ...
//   std::vector<std::uint32_t> words = recorder.ShortMessages();
//   std::vector<oru::MidiRecord> all = recorder.Records();
//   oru::MidiOut::SetDefaultBackend(previous);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "oru/sound/midi_out.h"

namespace oru {

// What a MidiRecorder saw.
struct MidiRecord {
  // The calls a record stands for: a port opened, closed or reset, a short or a long message.
  enum Kind { kOpen, kClose, kReset, kShort, kLong };
  // Which call was recorded.
  Kind kind;
  int deviceId;                     // the port's device
  std::uint32_t message;            // kShort: the packed word as sent
  std::vector<std::uint8_t> bytes;  // kLong: every byte, 0xF0 included
  // Every field equal.
  bool operator==(const MidiRecord&) const = default;
};

// A backend for tests: every device opens (unless told otherwise) and every call is recorded.
// Safe to use from several threads; read it with Records() or ShortMessages().
class MidiRecorder : public MidiBackend {
 public:
  std::unique_ptr<MidiPort> Open(int deviceId) override;
  bool DeviceName(int deviceId, char* name, std::size_t size) override;

  // While set, Open fails (and records nothing).
  void SetOpenFails(bool fails);
  void Prepare(int deviceId, std::span<const MidiPreset> presets) override;
  // Every preset handed to Prepare, in order.
  std::vector<MidiPreset> PreparedPresets() const;
  std::vector<MidiRecord> Records() const;
  // Only the words of kShort records, in order.
  std::vector<std::uint32_t> ShortMessages() const;
  // Number of records; useful to wait on from another thread.
  std::size_t Count() const;
  void Clear();

 private:
  friend class RecordingPort;
  void Add(MidiRecord record);

  mutable std::mutex mutex_;
  std::vector<MidiRecord> records_;
  std::vector<MidiPreset> prepared_;
  bool openFails_ = false;
};

}  // namespace oru
