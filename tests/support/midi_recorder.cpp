// MidiRecorder: the recording backend and the port it opens.
#include "tests/support/midi_recorder.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace oru {

// Hands every call to its recorder as a record tagged with its device id and reports every send as
// sent; the recorder is not owned and must outlive the port, because destruction still writes a
// record.
class RecordingPort : public MidiPort {
 public:
  RecordingPort(MidiRecorder* recorder, int deviceId) : recorder_(recorder), deviceId_(deviceId) {}
  // Destroying the port records kClose, so each kOpen in Records() can be matched to its close.
  ~RecordingPort() override { recorder_->Add({MidiRecord::kClose, deviceId_, 0, {}}); }
  bool SendShort(std::uint32_t message) override {
    recorder_->Add({MidiRecord::kShort, deviceId_, message, {}});
    return true;
  }
  bool SendLong(const std::uint8_t* bytes, std::uint32_t length) override {
    recorder_->Add(
        {MidiRecord::kLong, deviceId_, 0, std::vector<std::uint8_t>(bytes, bytes + length)});
    return true;
  }
  void Reset() override { recorder_->Add({MidiRecord::kReset, deviceId_, 0, {}}); }

 private:
  MidiRecorder* recorder_;
  int deviceId_;
};

std::unique_ptr<MidiPort> MidiRecorder::Open(int deviceId) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (openFails_) return nullptr;
    records_.push_back({MidiRecord::kOpen, deviceId, 0, {}});
  }
  return std::make_unique<RecordingPort>(this, deviceId);
}

bool MidiRecorder::DeviceName(int deviceId, char* name, std::size_t size) {
  // A zero size returns false without writing to name.
  if (size == 0) return false;
  static constexpr char kName[] = "Oru MIDI recorder";
  (void)deviceId;
  // The deviceId is ignored, so every device gets the same name; n leaves room for the terminator,
  // e.g. size 5 copies "Oru " and then the NUL.
  std::size_t n = std::min({size - 1, sizeof kName - 1, kMidiDeviceNameMax});
  std::memcpy(name, kName, n);
  name[n] = '\0';
  return true;
}

void MidiRecorder::SetOpenFails(bool fails) {
  std::lock_guard<std::mutex> lock(mutex_);
  openFails_ = fails;
}

void MidiRecorder::Prepare(int, std::span<const MidiPreset> presets) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Presets from every call are appended, duplicates kept, whatever the deviceId.
  prepared_.insert(prepared_.end(), presets.begin(), presets.end());
}

std::vector<MidiPreset> MidiRecorder::PreparedPresets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // A copy is returned under the lock, so a reader never sees another thread's append halfway
  // done.
  return prepared_;
}

std::vector<MidiRecord> MidiRecorder::Records() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_;
}

std::vector<std::uint32_t> MidiRecorder::ShortMessages() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::uint32_t> words;
  for (const MidiRecord& r : records_)
    if (r.kind == MidiRecord::kShort) words.push_back(r.message);
  return words;
}

std::size_t MidiRecorder::Count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_.size();
}

void MidiRecorder::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the records are emptied; prepared presets and the open-fails setting stay as they were.
  records_.clear();
}

// Every port record comes through here, under the same lock that Open and the readers take.
void MidiRecorder::Add(MidiRecord record) {
  std::lock_guard<std::mutex> lock(mutex_);
  records_.push_back(std::move(record));
}

}  // namespace oru
