// DirectSound's voices and the PlaySound fallback, on a device of the test's own. Without a
// DirectSound device (Wine with no audio driver that opens) the cases skip; the capture script
// (sound_capture_check.sh) gives Wine an ALSA device that writes to a file, where they all run
// and the last case checks that a sound played reaches that file. Lost buffers are played on a
// DirectSound of the test's own, which loses them when told, so those cases run everywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "oru/platform/audio_device.h"
#include "oru/platform/win32/direct_sound_internal.h"
#include "tests/support/wait_for.h"

#include "oru/platform/win32/windows_internal.h"

// DirectSound's declarations rest on the system's headers above.
#include <dsound.h>

namespace oru {
namespace {

using namespace std::chrono_literals;

constexpr double kPi = 3.14159265358979323846;

// seconds of a sine of hz at half scale, mono, at rate.
VoiceSamples Tone(double seconds, double hz, int rate, int channels = 1) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<float> samples(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      samples[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
          0.5f * static_cast<float>(std::sin(2 * kPi * hz * static_cast<double>(i) / rate));
  return std::make_shared<const std::vector<float>>(std::move(samples));
}

class DirectSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device = win32::OpenDirectSound();
    if (device == nullptr) GTEST_SKIP() << "no DirectSound device (see sound_capture_check.sh)";
  }
  std::unique_ptr<win32::DirectSoundDevice> device;
};

TEST_F(DirectSoundTest, SoundsKeepTheirOwnRateWithinDirectSoundsLimits) {
  const struct {
    int sound, playback;
  } cases[] = {{22050, 22050}, {8000, 8000}, {44100, 44100}, {50, 100}, {250000, 100000}};
  for (const auto& c : cases) EXPECT_EQ(device->PlaybackRate(c.sound), c.playback) << c.sound;
}

TEST_F(DirectSoundTest, VoicesOfOneSoundPlayStopRewindAndPanIndependently) {
  const VoiceSamples tone = Tone(5.0, 440, 22050);
  int voices[3];
  for (int& v : voices) {
    v = device->CreateVoice(tone, 1, 22050);
    ASSERT_GE(v, 0);
  }
  EXPECT_EQ(device->VoiceCount(), 3);
  EXPECT_NE(voices[0], voices[1]);
  for (int v : voices) EXPECT_FALSE(device->IsPlaying(v)) << "a new voice is stopped";
  ASSERT_TRUE(device->Start(voices[1]));
  EXPECT_TRUE(device->IsPlaying(voices[1]));
  EXPECT_FALSE(device->IsPlaying(voices[0]));
  EXPECT_TRUE(device->SetPan(voices[1], kPanLeft));
  EXPECT_TRUE(device->SetPan(voices[1], -300));
  EXPECT_FALSE(device->SetPan(voices[1], kPanRight + 1));
  EXPECT_TRUE(device->Rewind(voices[1]));
  EXPECT_TRUE(device->IsPlaying(voices[1])) << "rewinding does not stop";
  ASSERT_TRUE(device->Stop(voices[1]));
  EXPECT_FALSE(device->IsPlaying(voices[1]));
  device->DestroyVoice(voices[1]);
  EXPECT_EQ(device->VoiceCount(), 2);
  EXPECT_FALSE(device->Start(voices[1])) << "a destroyed voice is gone";
  // The others still hold the shared samples.
  ASSERT_TRUE(device->Start(voices[2]));
  EXPECT_TRUE(device->IsPlaying(voices[2]));
  device->DestroyVoice(voices[0]);
  device->DestroyVoice(voices[2]);
  EXPECT_EQ(device->VoiceCount(), 0);
}

TEST_F(DirectSoundTest, AVoiceThatRanToItsEndStopsAndStartsOverWhenPlayedAgain) {
  const int v = device->CreateVoice(Tone(0.05, 440, 11025), 1, 11025);
  ASSERT_GE(v, 0);
  ASSERT_TRUE(device->Start(v));
  ASSERT_TRUE(WaitFor([&] { return !device->IsPlaying(v); }, 10s)) << "50 ms never ended";
  ASSERT_TRUE(device->Start(v));
  EXPECT_TRUE(device->IsPlaying(v)) << "played again from its first frame, not from its end";
  EXPECT_TRUE(WaitFor([&] { return !device->IsPlaying(v); }, 10s));
  device->DestroyVoice(v);
}

TEST_F(DirectSoundTest, VoicesThatCannotBeMadeAreRefused) {
  const VoiceSamples tone = Tone(0.1, 440, 22050);
  const struct {
    const char* name;
    VoiceSamples samples;
    int channels;
    int rate;
  } cases[] = {
      {"no samples", nullptr, 1, 22050},
      {"no whole frame", std::make_shared<const std::vector<float>>(1, 0.0f), 2, 22050},
      {"three channels", tone, 3, 22050},
      {"a rate DirectSound cannot play", tone, 1, 50},
  };
  for (const auto& c : cases)
    EXPECT_EQ(device->CreateVoice(c.samples, c.channels, c.rate), -1) << c.name;
  EXPECT_EQ(device->VoiceCount(), 0);
  // There is room for as many voices as the mixer has, and no more.
  std::vector<int> made;
  for (int i = 0; i < AudioMixer::kMaxVoices; ++i) {
    made.push_back(device->CreateVoice(tone, 1, 22050));
    ASSERT_GE(made.back(), 0) << i;
  }
  EXPECT_EQ(device->CreateVoice(tone, 1, 22050), -1);
  for (int v : made) device->DestroyVoice(v);
  EXPECT_EQ(device->VoiceCount(), 0);
}

TEST_F(DirectSoundTest, StereoVoicesPlay) {
  const int v = device->CreateVoice(Tone(0.05, 440, 48000, 2), 2, 48000);
  ASSERT_GE(v, 0);
  ASSERT_TRUE(device->Start(v));
  EXPECT_TRUE(WaitFor([&] { return !device->IsPlaying(v); }, 10s));
}

TEST_F(DirectSoundTest, TheFallbackPlaysOneSoundAtATime) {
  EXPECT_TRUE(device->PlayFallback(Tone(5.0, 440, 22050), 1, 22050));
  EXPECT_TRUE(device->FallbackPlaying());
  // A short one cuts the long one off and ends by itself.
  EXPECT_TRUE(device->PlayFallback(Tone(0.05, 660, 22050), 1, 22050));
  EXPECT_TRUE(WaitFor([&] { return !device->FallbackPlaying(); }, 10s));
  EXPECT_TRUE(device->PlayFallback(Tone(5.0, 440, 22050), 1, 22050));
  EXPECT_TRUE(device->PlayFallback(nullptr, 1, 22050)) << "null only stops it";
  EXPECT_FALSE(device->FallbackPlaying());
  EXPECT_FALSE(device->PlayFallback(Tone(0.05, 440, 22050), 3, 22050));
}

TEST_F(DirectSoundTest, AClosedDeviceFailsQuietly) {
  const VoiceSamples tone = Tone(0.1, 440, 22050);
  const int v = device->CreateVoice(tone, 1, 22050);
  ASSERT_GE(v, 0);
  ASSERT_TRUE(device->Start(v));
  device->Close();
  EXPECT_FALSE(device->IsPlaying(v));
  EXPECT_FALSE(device->Start(v));
  EXPECT_EQ(device->CreateVoice(tone, 1, 22050), -1);
  EXPECT_FALSE(device->PlayFallback(tone, 1, 22050));
  device->DestroyVoice(v);
  device->Close();
  EXPECT_EQ(device->VoiceCount(), 0);
}

// A secondary buffer in memory that is lost when told, as DirectSound's are when another program
// takes the device over: its samples are gone, and it answers DSERR_BUFFERLOST until restored.
class FakeBuffer final : public IDirectSoundBuffer {
 public:
  explicit FakeBuffer(DWORD bytes) : memory(bytes) {}

  void Lose() {
    lost = true;
    playing = false;
    std::fill(memory.begin(), memory.end(), std::uint8_t{0});
  }

  std::vector<std::uint8_t> memory;
  ULONG references = 1;
  bool lost = false;
  bool loseAtPlay = false;    // lost in the moment between the status asked and the play
  bool restoreFails = false;  // the device is still another program's
  bool playing = false;
  int restores = 0;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  HRESULT STDMETHODCALLTYPE GetCaps(LPDSBCAPS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurrentPosition(LPDWORD, LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFormat(LPWAVEFORMATEX, DWORD, LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVolume(LPLONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPan(LPLONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFrequency(LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetStatus(LPDWORD status) override {
    *status = (lost ? DSBSTATUS_BUFFERLOST : 0) | (playing ? DSBSTATUS_PLAYING : 0);
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE Initialize(LPDIRECTSOUND, LPCDSBUFFERDESC) override {
    return DSERR_ALREADYINITIALIZED;
  }
  HRESULT STDMETHODCALLTYPE Lock(DWORD, DWORD, LPVOID* first, LPDWORD firstBytes, LPVOID* second,
                                 LPDWORD secondBytes, DWORD) override {
    if (lost) return DSERR_BUFFERLOST;
    *first = memory.data();
    *firstBytes = static_cast<DWORD>(memory.size());
    if (second != nullptr) *second = nullptr;
    if (secondBytes != nullptr) *secondBytes = 0;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE Play(DWORD, DWORD, DWORD) override {
    if (std::exchange(loseAtPlay, false)) Lose();
    if (lost) return DSERR_BUFFERLOST;
    playing = true;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE SetCurrentPosition(DWORD) override {
    return lost ? DSERR_BUFFERLOST : DS_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFormat(LPCWAVEFORMATEX) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetVolume(LONG) override { return DS_OK; }
  HRESULT STDMETHODCALLTYPE SetPan(LONG) override { return DS_OK; }
  HRESULT STDMETHODCALLTYPE SetFrequency(DWORD) override { return DS_OK; }
  HRESULT STDMETHODCALLTYPE Stop() override {
    playing = false;
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE Unlock(LPVOID, DWORD, LPVOID, DWORD) override { return DS_OK; }
  HRESULT STDMETHODCALLTYPE Restore() override {
    if (restoreFails) return DSERR_BUFFERLOST;
    lost = false;
    ++restores;
    return DS_OK;
  }
};

// The DirectSound object over FakeBuffers; it keeps them, so the test can look at them.
class FakeDirectSound final : public IDirectSound {
 public:
  std::vector<std::unique_ptr<FakeBuffer>> buffers;
  ULONG references = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }
  HRESULT STDMETHODCALLTYPE CreateSoundBuffer(LPCDSBUFFERDESC desc, LPLPDIRECTSOUNDBUFFER out,
                                              IUnknown*) override {
    *out = nullptr;
    if ((desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) return DSERR_UNSUPPORTED;
    buffers.push_back(std::make_unique<FakeBuffer>(desc->dwBufferBytes));
    *out = buffers.back().get();
    return DS_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCaps(LPDSCAPS) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER,
                                                 LPLPDIRECTSOUNDBUFFER out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND, DWORD) override { return DS_OK; }
  HRESULT STDMETHODCALLTYPE Compact() override { return DS_OK; }
  HRESULT STDMETHODCALLTYPE GetSpeakerConfig(LPDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSpeakerConfig(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Initialize(LPCGUID) override { return DSERR_ALREADYINITIALIZED; }
};

// A voice whose buffer was lost is restored and filled with its samples again when it is next
// started, however the loss shows (in the status, or only as the play fails), and plays; while
// the buffer cannot be restored the start fails, and a later one succeeds.
TEST(LostDirectSoundBufferTest, StartRestoresTheBufferAndItsSamples) {
  struct Case {
    const char* name;
    bool playingBefore;  // started, and playing when lost
    bool atPlay;         // lost only as the play is asked for
    bool restoreFailsFirst;
  };
  const Case cases[] = {
      {"lost while stopped", false, false, false},
      {"lost while playing", true, false, false},
      {"lost as it is played", false, true, false},
      {"lost, and the device still another program's at the first start", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDirectSound sound;
    {
      std::unique_ptr<win32::DirectSoundDevice> device = win32::OpenDirectSound(&sound);
      ASSERT_NE(device, nullptr);
      const int v = device->CreateVoice(Tone(0.05, 440, 22050), 1, 22050);
      ASSERT_GE(v, 0);
      ASSERT_EQ(sound.buffers.size(), 1u);
      FakeBuffer& buffer = *sound.buffers[0];
      const std::vector<std::uint8_t> samples = buffer.memory;
      // Mostly bytes that are not zero, so a buffer left empty after its loss shows.
      ASSERT_LT(std::count(samples.begin(), samples.end(), std::uint8_t{0}),
                static_cast<std::ptrdiff_t>(samples.size()) / 2);
      if (c.playingBefore) {
        ASSERT_TRUE(device->Start(v));
      }
      if (c.atPlay) {
        buffer.loseAtPlay = true;
      } else {
        buffer.Lose();
      }
      EXPECT_FALSE(device->IsPlaying(v));
      if (c.restoreFailsFirst) {
        buffer.restoreFails = true;
        EXPECT_FALSE(device->Start(v));
        EXPECT_FALSE(device->IsPlaying(v));
        buffer.restoreFails = false;
      }
      ASSERT_TRUE(device->Start(v));
      EXPECT_TRUE(device->IsPlaying(v));
      EXPECT_EQ(buffer.restores, 1);
      EXPECT_TRUE(buffer.memory == samples) << "the samples were not written again";
    }
    // Closed, the device lets go of the buffer and of DirectSound.
    EXPECT_EQ(sound.buffers[0]->references, 0u);
    EXPECT_EQ(sound.references, 0u);
  }
}

TEST(SharedVoiceDeviceTest, ThereIsNoMixerAndTheVoicesAreDirectSounds) {
  // The synthesizer never renders into a mixer here; the voices are the system's.
  EXPECT_EQ(SharedAudioMixer(), nullptr);
  VoiceDevice* shared = SharedVoiceDevice();
  EXPECT_EQ(SharedVoiceDevice(), shared) << "opened once";
  if (shared != nullptr) {
    EXPECT_EQ(shared->PlaybackRate(11025), 11025);
  }
}

// The path of a capture file as this process sees it: a Unix path is reached through Wine's
// drive for the root.
std::wstring CapturePath(const std::string& path) {
  std::wstring wide = win32::Widen(path.c_str());
  if (wide.empty() || wide[0] != L'/') return wide;
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return L"Z:" + wide;
}

// Bytes of the capture file from offset on; empty when it cannot be read.
std::vector<unsigned char> ReadCapture(const std::wstring& path, long offset) {
  std::vector<unsigned char> bytes;
  std::FILE* f = _wfopen(path.c_str(), L"rb");
  if (f == nullptr) return bytes;
  if (std::fseek(f, offset, SEEK_SET) == 0) {
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
      bytes.insert(bytes.end(), buffer, buffer + n);
  }
  std::fclose(f);
  return bytes;
}

std::size_t NonZero(const std::vector<unsigned char>& bytes) {
  std::size_t n = 0;
  for (unsigned char b : bytes) n += b != 0;
  return n;
}

// Heard, not just accepted: with ORU_SOUND_CAPTURE naming the file the system's audio output
// writes (set up by sound_capture_check.sh), a tone played on a voice reaches that file.
TEST(SoundCaptureTest, ASoundPlayedThroughDirectSoundReachesTheOutput) {
  const char* capture = std::getenv("ORU_SOUND_CAPTURE");
  if (capture == nullptr || capture[0] == '\0')
    GTEST_SKIP() << "ORU_SOUND_CAPTURE names no capture file; tests/platform/win32/"
                    "sound_capture_check.sh sets one up";
  const std::wstring path = CapturePath(capture);
  std::unique_ptr<win32::DirectSoundDevice> device = win32::OpenDirectSound();
  ASSERT_NE(device, nullptr) << "no DirectSound device, though a capture file is configured";
  // What the output wrote before the tone (silence, if anything) is left out.
  std::this_thread::sleep_for(200ms);
  const long before = static_cast<long>(ReadCapture(path, 0).size());
  const int v = device->CreateVoice(Tone(0.5, 440, 22050), 1, 22050);
  ASSERT_GE(v, 0);
  ASSERT_TRUE(device->Start(v));
  ASSERT_TRUE(WaitFor([&] { return !device->IsPlaying(v); }, 30s));
  // A 0.5 s tone at half scale: at 16 bits or more, thousands of its bytes are not zero.
  EXPECT_TRUE(WaitFor([&] { return NonZero(ReadCapture(path, before)) > 4000; }, 30s))
      << "the output wrote " << ReadCapture(path, before).size() << " bytes after offset " << before
      << ", " << NonZero(ReadCapture(path, before)) << " of them not zero";
}

}  // namespace
}  // namespace oru
