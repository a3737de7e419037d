// The run file writer.
#include "game/run_recorder.h"

#include <cerrno>
#include <cstring>

#include "oru/data/last_error.h"

namespace brellow {

using namespace oru;

namespace {

// Writes value 7 bits a byte, low bits first, with the top bit set on every byte but the last. For
// example, 300 gives 0xAC then 0x02, and any value under 0x80 takes a single byte.
void PutVarint(std::vector<std::uint8_t>& out, std::uint32_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(value | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// The three input bytes of a run or frame record, in the order DecodeRecord reads them back;
// pacing is the only flag bit ever written.
void PutInputs(std::vector<std::uint8_t>& out, const RunFrame& f) {
  out.push_back(f.held);
  out.push_back(f.pressed);
  out.push_back(f.pacing ? kRunFlagPacing : 0);
}

bool SameInputs(const RunFrame& a, const RunFrame& b) {
  return a.held == b.held && a.pressed == b.pressed && a.pacing == b.pacing;
}

}  // namespace

bool RunRecorder::Open(const char* path, std::uint64_t dataDigest, bool replace) {
  Close();
  StdFilePtr file = CreateRegularFile(path, replace);
  if (!file) return false;
  file_ = std::move(file);
  failed_ = false;
  frames_ = 0;
  runCount_ = 0;
  previous_ = RunFrame{};
  lastClock_ = 0;
  reads_.clear();
  reads_.reserve(64);
  record_.reserve(64);
  // The header is 16 bytes: magic, version and two reserved zero bytes, then the digest, with both
  // numbers little-endian.
  std::vector<std::uint8_t> header(kRunMagic, kRunMagic + 4);
  header.push_back(static_cast<std::uint8_t>(kRunVersion));
  header.push_back(static_cast<std::uint8_t>(kRunVersion >> 8));
  header.push_back(0);
  header.push_back(0);
  for (int i = 0; i < 8; ++i) header.push_back(static_cast<std::uint8_t>(dataDigest >> (8 * i)));
  // These are reset before the header goes out, because Write folds every byte it writes into
  // crc_, written_ and firstSub_.
  crc_ = 0;
  written_ = 0;
  firstSub_ = kNoSub;
  sinceCheck_ = 0;
  Write(header);
  // The closing fields stay zero, and out of the checksums, until Close fills them in.
  const std::vector<std::uint8_t> closing(kRunClosingSize, 0);
  if (!failed_ && (std::fwrite(closing.data(), 1, closing.size(), file_.get()) != closing.size() ||
                   std::fflush(file_.get()) != 0))
    failed_ = true;
  // The closing bytes are counted even though they bypass Write, so written_ and firstSub_ stay
  // true file offsets; the first record lands at 40.
  written_ += closing.size();
  if (failed_) {
    SetLastError("cannot be written: %s", std::strerror(errno));
    file_.reset();
    return false;
  }
  return true;
}

void RunRecorder::OnClock(std::uint32_t value) {
  // Clock values are only gathered while a file is open; Gather empties the list at the end of
  // each frame.
  if (file_) reads_.push_back(value);
}

bool RunRecorder::EndFrame(const RunFrame& frame) {
  // Once the limit closes the file, file_ is empty and later calls return false, so true comes
  // only once.
  if (!file_) return false;
  Gather(frame);
  if (frames_ < maxFrames_) return false;
  Close();
  return true;
}

void RunRecorder::Gather(const RunFrame& frame) {
  ++frames_;
  // A frame without clock reads joins the run being gathered when its inputs allow, or ends that
  // run and starts a new one.
  if (reads_.empty()) {
    if (runCount_ > 0) {
      // A short run grows only with frames that press nothing and hold the same, up to 128 frames;
      // a long run grows with identical inputs, up to 1024.
      const bool more = runShort_
                            ? frame.held == runInputs_.held && frame.pressed == 0 &&
                                  frame.pacing == runInputs_.pacing && runCount_ < kRunShortMaxCount
                            : SameInputs(frame, runInputs_) && runCount_ < kRunMaxCount;
      if (more) {
        ++runCount_;
        return;
      }
      WriteRun();
    }
    runInputs_ = frame;
    runCount_ = 1;
    // A run is short when the frame's pressed is exactly what it newly holds: previous held 0x01
    // and frame held 0x03 need pressed 0x02. A tap between polls, pressed but not held, forces a
    // long run record.
    runShort_ = frame.pacing == previous_.pacing &&
                frame.pressed == static_cast<std::uint8_t>(frame.held & ~previous_.held);
    return;
  }
  // The pending run is written first so records keep frame order; previous_ then becomes this
  // frame for the next run's short test.
  if (runCount_ > 0) WriteRun();
  previous_ = frame;
  record_.clear();
  record_.push_back(kRunTagFrame);
  PutInputs(record_, frame);
  PutVarint(record_, static_cast<std::uint32_t>(reads_.size()));
  for (const std::uint32_t value : reads_) {
    // Unsigned subtraction wraps, so a clock stepping back by 3 gives delta -3. Zig-zag maps -3 to
    // 5 and +5 to 10, keeping small changes to one varint byte.
    const auto delta = static_cast<std::int32_t>(value - lastClock_);
    PutVarint(record_,
              (static_cast<std::uint32_t>(delta) << 1) ^ static_cast<std::uint32_t>(delta >> 31));
    lastClock_ = value;
  }
  reads_.clear();
  WriteRecord();
}

void RunRecorder::WriteRun() {
  record_.clear();
  if (runShort_) {
    // Tag and count share one byte: a count of 1 gives 0x80, and 128 gives 0xFF.
    record_.push_back(static_cast<std::uint8_t>(kRunTagShort + runCount_ - 1));
    record_.push_back(runInputs_.held);
  } else {
    record_.push_back(kRunTagRun);
    PutVarint(record_, runCount_);
    PutInputs(record_, runInputs_);
  }
  // The frame before whatever comes next: the run's last, which for a short run pressed nothing.
  previous_ = runInputs_;
  if (runShort_ && runCount_ > 1) previous_.pressed = 0;
  runCount_ = 0;
  WriteRecord();
}

void RunRecorder::WriteRecord() {
  Write(record_);
  sinceCheck_ += record_.size();
  if (sinceCheck_ < kRunCheckBytes) return;
  // record_ is reused for the check record only after its own bytes were written; the check record
  // is a lone tag followed by the checksum.
  record_.assign(1, kRunTagCheck);
  WriteSum();
}

void RunRecorder::WriteSum() {
  // record_ ends before the checksum, which covers it and everything before but the closing
  // fields.
  const std::uint32_t sum =
      RunCrc32(crc_, std::span<const std::uint8_t>(record_.data(), record_.size()));
  for (int i = 0; i < 4; ++i) record_.push_back(static_cast<std::uint8_t>(sum >> (8 * i)));
  Write(record_);
  sinceCheck_ = 0;
}

void RunRecorder::Write(const std::vector<std::uint8_t>& bytes) {
  if (!file_ || failed_) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size() ||
      std::fflush(file_.get()) != 0)
    failed_ = true;
  crc_ = RunCrc32(crc_, bytes);
  // The scan runs only until the first 0x1A is found; that offset, counted from the start of the
  // file, goes into the closing fields.
  if (firstSub_ == kNoSub) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == kSub) {
        firstSub_ = static_cast<std::uint32_t>(written_ + i);
        break;
      }
    }
  }
  written_ += bytes.size();
}

bool RunRecorder::Close() {
  if (!file_) return true;
  // The gathered run and the end record, with its frame total and checksum, complete the records
  // before the header is patched.
  if (runCount_ > 0) WriteRun();
  record_.clear();
  record_.push_back(kRunTagEnd);
  PutVarint(record_, static_cast<std::uint32_t>(frames_));
  WriteSum();
  // Now that the file is whole, the closing fields say how long it is and where a copy that
  // reads it as text would stop.
  std::uint8_t closing[kRunClosingSize];
  RunClosingFields(closing, static_cast<std::uint32_t>(written_), firstSub_);
  // The closing fields go over the zeros at offset 16 only when every write so far succeeded, so a
  // failed file keeps them zero.
  if (!failed_ && (std::fseek(file_.get(), kRunHeaderSize, SEEK_SET) != 0 ||
                   std::fwrite(closing, 1, sizeof closing, file_.get()) != sizeof closing ||
                   std::fflush(file_.get()) != 0))
    failed_ = true;
  // release hands the stream to fclose, leaving file_ empty, so a second Close returns true at
  // once.
  return std::fclose(file_.release()) == 0 && !failed_;
}

}  // namespace brellow
