// MidiOut, SysExMessage and the recording backend for tests. The default backend hands devices
// -1 and 0 to the platform's software synthesizer.
#include "oru/sound/midi_out.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

#include "oru/platform/midi_synth.h"

namespace oru {

// ---- SysExMessage ----

SysExMessage::SysExMessage(SysExMessage&& other) noexcept
    : buffer(std::exchange(other.buffer, nullptr)),
      bufferLength(std::exchange(other.bufferLength, 0)),
      flags(std::exchange(other.flags, 0)) {}

// The self check matters because the buffer is freed first: a self-move would otherwise free the
// buffer it is about to take.
SysExMessage& SysExMessage::operator=(SysExMessage&& other) noexcept {
  if (this != &other) {
    delete[] buffer;
    buffer = std::exchange(other.buffer, nullptr);
    bufferLength = std::exchange(other.bufferLength, 0);
    flags = std::exchange(other.flags, 0);
  }
  return *this;
}

SysExMessage::~SysExMessage() { delete[] buffer; }

// The record is emptied before any check, so every false return leaves it empty with flags
// cleared. Example: length 3 and body 7E 09 F7 give bufferLength 4 and buffer F0 7E 09 F7.
bool SysExMessage::Init(std::uint32_t length, const std::uint8_t* body) {
  delete[] buffer;
  buffer = nullptr;
  bufferLength = 0;
  flags = 0;
  if (body == nullptr && length != 0) return false;
  // length + 1 must not wrap; a 4 GiB message cannot come from a file we could hold anyway.
  if (length == UINT32_MAX) return false;
  // With nothrow new, a failed allocation returns false instead of throwing.
  auto* bytes = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(length) + 1];
  if (bytes == nullptr) return false;
  bytes[0] = 0xF0;
  // The copy is skipped for length 0, so a null body is never read and the record holds F0 alone.
  if (length != 0) std::memcpy(bytes + 1, body, length);
  buffer = bytes;
  bufferLength = length + 1;
  return true;
}

// ---- the platform's synthesizer as a backend ----

namespace {

class SynthPort : public MidiPort {
 public:
  explicit SynthPort(MidiSynth* synth) : synth_(synth) {}
  bool SendShort(std::uint32_t message) override { return synth_->SendShort(message); }
  bool SendLong(const std::uint8_t* bytes, std::uint32_t length) override {
    // The synthesizer takes the body alone: drop the leading F0 and a trailing F7.
    if (length == 0 || bytes[0] != 0xF0) return false;
    // Example: F0 7E 09 F7 (length 4) drops the F7, so end becomes 3 and the two bytes 7E 09 are
    // sent. A lone F0 (length 1) sends zero bytes.
    std::uint32_t end = length;
    if (end > 1 && bytes[end - 1] == 0xF7) --end;
    return synth_->SendSysEx(bytes + 1, end - 1);
  }
  void Reset() override { synth_->Reset(); }

 private:
  MidiSynth* synth_;
};

// Only these two ids reach the synthesizer. Any other id makes Open return null, Prepare do
// nothing and Loading report false.
bool IsSynthDevice(int deviceId) { return deviceId == MidiMapper || deviceId == 0; }

// The platform backend is a function-local static, built on first use with the shared loader.
SynthMidiBackend& PlatformBackend() {
  static SynthMidiBackend backend;
  return backend;
}

// Null here makes DefaultBackend fall back to PlatformBackend. Because the pointer is atomic,
// SetDefaultBackend and constructors on different threads each see a whole pointer.
std::atomic<MidiBackend*> defaultBackend{nullptr};

}  // namespace

SynthMidiBackend::SynthMidiBackend(MidiSynthLoader* loader)
    : loader_(loader != nullptr ? loader : &SharedMidiSynthLoader()) {}

std::unique_ptr<MidiPort> SynthMidiBackend::Open(int deviceId) {
  if (!IsSynthDevice(deviceId)) return nullptr;
  // The first open starts the load when nobody prepared the device; it never waits for it.
  loader_->Start();
  MidiSynth* synth = loader_->Synth();
  if (synth == nullptr) return nullptr;
  return std::make_unique<SynthPort>(synth);
}

bool SynthMidiBackend::DeviceName(int deviceId, char* name, std::size_t size) {
  return MidiSynthDeviceName(deviceId, name, size);
}

void SynthMidiBackend::Prepare(int deviceId, std::span<const MidiPreset> presets) {
  if (!IsSynthDevice(deviceId)) return;
  if (presets.empty()) {
    loader_->Start();
    return;
  }
  // The presets are copied into the loader's own bank and program pairs, then moved into Warm.
  std::vector<SynthPreset> wanted;
  wanted.reserve(presets.size());
  for (const MidiPreset& p : presets) wanted.push_back({p.bank, p.program});
  loader_->Warm(std::move(wanted));
}

// An idle loader counts as loading too, so this reports true before anyone has started the load.
// Every other state reports false.
bool SynthMidiBackend::Loading(int deviceId) {
  if (!IsSynthDevice(deviceId)) return false;
  const MidiSynthLoader::State state = loader_->Current();
  return state == MidiSynthLoader::State::kIdle || state == MidiSynthLoader::State::kLoading;
}

// ---- MidiOut ----

MidiBackend* MidiOut::SetDefaultBackend(MidiBackend* backend) {
  // exchange hands back the previous pointer, which is null while the platform backend was in
  // force.
  return defaultBackend.exchange(backend);
}

MidiBackend* MidiOut::DefaultBackend() {
  MidiBackend* backend = defaultBackend.load();
  return backend != nullptr ? backend : &PlatformBackend();
}

MidiOut::MidiOut() : backend_(DefaultBackend()) {}

MidiOut::MidiOut(MidiBackend* backend)
    : backend_(backend != nullptr ? backend : DefaultBackend()) {}

MidiOut::~MidiOut() { Close(); }

// Opening the id already open leaves its port untouched. A different id closes, and so resets, the
// old port first. deviceId_ is stored even when the new open fails.
bool MidiOut::Open(int deviceId) {
  if (port_ != nullptr) {
    if (deviceId == deviceId_) return true;
    Close();
  }
  deviceId_ = deviceId;
  port_ = backend_->Open(deviceId);
  return port_ != nullptr;
}

bool MidiOut::Close() {
  if (port_ == nullptr) return false;
  // The reset comes before the port is destroyed, so notes still sounding end on the device.
  port_->Reset();
  port_.reset();
  return true;
}

bool MidiOut::SendShort(std::uint32_t message) {
  if (port_ == nullptr) return false;
  return port_->SendShort(message);
}

bool MidiOut::SendBytes(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
  return SendShort(PackMidiMessage(status, data1, data2));
}

bool MidiOut::SendLong(SysExMessage& message) {
  if (port_ == nullptr || message.buffer == nullptr || message.bufferLength == 0) return false;
  // kPrepared is set whether or not the send succeeds; kDone is set only on success.
  message.flags |= SysExMessage::kPrepared;
  // Ports copy the bytes before returning, so the record is done as soon as the send is.
  bool sent = port_->SendLong(message.buffer, message.bufferLength);
  if (sent) message.flags |= SysExMessage::kDone;
  return sent;
}

void MidiOut::DeviceName(int deviceId, char* name, std::size_t size) const {
  if (name == nullptr || size == 0) return;
  // name is cleared first so that it is empty whenever the backend fails. The last write caps the
  // length: size 64 puts the NUL at index 31, size 10 at index 9.
  name[0] = '\0';
  if (!backend_->DeviceName(deviceId, name, size)) name[0] = '\0';
  name[std::min(size - 1, kMidiDeviceNameMax)] = '\0';
}

void MidiOut::SetBackend(MidiBackend* backend) {
  // Close runs while backend_ still names the old backend, so the old port is reset before the
  // switch.
  Close();
  backend_ = backend != nullptr ? backend : DefaultBackend();
}

}  // namespace oru
