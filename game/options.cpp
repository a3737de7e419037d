// The game's command-line options and the data folder search.
#include "game/options.h"

#include <charconv>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "oru/data/escaped_name.h"
#include "oru/data/last_error.h"
#include "oru/data/whole_file.h"
#include "oru/platform/files.h"
#include "oru/version.h"

#ifndef ORU_DATA_FROM_GAME_DIR
// The #ifndef lets the build supply another relative path. InstalledDataFolder joins it to the
// executable's folder and tidies the result. If the result tidies back to the executable's own
// folder, DataFolderCandidates leaves out the "installed" entry.
#define ORU_DATA_FROM_GAME_DIR "../share/games/brellow-didovez"
#endif

namespace brellow {
namespace {

namespace fs = std::filesystem;

// Starts every error line, the usage line and the --version output.
constexpr const char* kProgram = "brellow-didovez";

// Help and Version only raise flags while the loop runs, so every later argument is still parsed
// and checked. Apply calls the row's apply function.
enum class OptionAction { Apply, Help, Version };

// One row per option. apply gets the value (null for an option without one) and returns false
// with a message when the value is not acceptable.
struct OptionSpec {
  const char* name;
  const char* valueName;  // null: the option takes no value
  const char* help;
  OptionAction action;
  // Null in the Help and Version rows; ParseCommandLine calls it only for Apply rows. Rows with a
  // valueName always receive a non-null value, and "--name=" gives an empty one.
  bool (*apply)(GameSettings& settings, const char* value, std::string* error);
};

bool ApplyData(GameSettings& s, const char* value, std::string* error) {
  // Catches "--data=" and an empty following argument, which both arrive here as an empty string.
  if (!*value) {
    *error = "--data needs a folder";
    return false;
  }
  s.dataDir = oru::AbsolutePath(value);
  return true;
}

bool ApplyScale(GameSettings& s, const char* value, std::string* error) {
  int n = 0;
  const char* end = value + std::strlen(value);
  // from_chars accepts no sign, spaces or trailing text: "+2", " 2" and "2x" all fail here. A
  // number too large for int gives result_out_of_range. The message spells out 1 to 4, so it must
  // change with kMinScale and kMaxScale.
  const auto [last, ec] = std::from_chars(value, end, n);
  if (ec != std::errc() || last != end || n < kMinScale || n > kMaxScale) {
    *error = "--scale takes a whole number from 1 to 4, not '" + std::string(value) + "'";
    return false;
  }
  s.scale = n;
  return true;
}

bool ApplyFullScreen(GameSettings& s, const char*, std::string*) {
  s.fullScreen = true;
  return true;
}

bool ApplyMute(GameSettings& s, const char*, std::string*) {
  s.mute = true;
  return true;
}

// A file named on the command line, made absolute: the game changes into its data folder later.
bool AbsoluteFile(const char* option, const char* value, std::string* file, std::string* error) {
  if (!*value) {
    *error = std::string(option) + " needs a file";
    return false;
  }
  *file = oru::AbsolutePath(value);
  return true;
}

bool ApplyRecord(GameSettings& s, const char* value, std::string* error) {
  return AbsoluteFile("--record", value, &s.recordFile, error);
}

bool ApplyForce(GameSettings& s, const char*, std::string*) {
  s.force = true;
  return true;
}

bool ApplyReplay(GameSettings& s, const char* value, std::string* error) {
  return AbsoluteFile("--replay", value, &s.replayFile, error);
}

bool ApplyHeadless(GameSettings& s, const char*, std::string*) {
  s.headless = true;
  return true;
}

bool ApplyFrames(GameSettings& s, const char* value, std::string* error) {
  // For an unsigned target from_chars rejects "-1", and n == 0 rejects "0". That keeps 0 free to
  // mean "no limit" in GameSettings.
  std::uint64_t n = 0;
  const char* end = value + std::strlen(value);
  const auto [last, ec] = std::from_chars(value, end, n);
  if (ec != std::errc() || last != end || n == 0) {
    *error = "--frames takes a whole number above 0, not '" + std::string(value) + "'";
    return false;
  }
  s.frames = n;
  return true;
}

// Row order is the order of the help text. Names must be unique, since FindOption returns the
// first match.
constexpr OptionSpec kOptions[] = {
    {"--data", "DIR", "read the game's data files from DIR", OptionAction::Apply, &ApplyData},
    {"--fullscreen", nullptr, "start in full screen (F4 switches back and forth)",
     OptionAction::Apply, &ApplyFullScreen},
    {"--scale", "N", "show the 640x480 picture N times as large in its window, 1 to 4",
     OptionAction::Apply, &ApplyScale},
    {"--mute", nullptr, "no music and no sound effects", OptionAction::Apply, &ApplyMute},
    {"--record", "FILE", "record the run's inputs into FILE as it is played", OptionAction::Apply,
     &ApplyRecord},
    {"--force", nullptr, "with --record: replace FILE when it exists", OptionAction::Apply,
     &ApplyForce},
    {"--replay", "FILE", "play a recorded run back (only Escape, F3 and F4 stay live)",
     OptionAction::Apply, &ApplyReplay},
    {"--headless", nullptr, "run without window, sound or pacing, as fast as it goes",
     OptionAction::Apply, &ApplyHeadless},
    {"--frames", "N", "with --headless: stop after N frames", OptionAction::Apply, &ApplyFrames},
    {"--help", nullptr, "show this help and exit", OptionAction::Help, nullptr},
    {"--version", nullptr, "show the version and exit", OptionAction::Version, nullptr},
};

const OptionSpec* FindOption(std::string_view name) {
  // Aliases are rewritten before the lookup, so messages use the table's spelling:
  // "--full-screen=1" reports "--fullscreen takes no value".
  if (name == "-h") name = "--help";
  // The library's game loop spells it with a hyphen; both work in both.
  if (name == "--full-screen") name = "--fullscreen";
  // Only exact names match; an abbreviation such as "--dat" is an unknown option.
  for (const OptionSpec& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

// message may quote arguments, which are printed escaped.
int Misuse(std::FILE* err, const std::string& message) {
  // Prints the program name, the escaped message and then the whole usage text. The 2 it returns
  // is the misuse code ParseCommandLine passes on.
  std::fprintf(err, "%s: %s\n%s", kProgram, oru::Escaped(message).c_str(), UsageText().c_str());
  return 2;
}

bool IsFolder(const std::string& name) {
  oru::FileFacts facts;
  // ExamineFile failing for any reason counts as "not a folder".
  return oru::ExamineFile(name.c_str(), facts) && facts.kind == oru::FileKind::kFolder;
}

// UTF-8 both ways: a narrow std::filesystem name is in the ANSI code page on Windows.
fs::path Utf8Path(const std::string& name) {
  // Building from a u8string makes std::filesystem read the bytes as UTF-8 rather than the narrow
  // code page.
  return fs::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8Name(const fs::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// path tidied, without a separator after its last folder ("games/." tidies to "games/").
fs::path Tidied(const fs::path& path) {
  fs::path tidy = path.lexically_normal();
  // "games/." normalises to "games/", which has no filename, so parent_path gives "games". A bare
  // root such as "/" has no relative path and is kept.
  if (!tidy.has_filename() && tidy.has_relative_path()) tidy = tidy.parent_path();
  return tidy;
}

bool Exists(const std::string& name) {
  oru::FileFacts facts;
  return oru::ExamineFile(name.c_str(), facts);
}

}  // namespace

std::string UsageText() {
  std::string text = std::string("usage: ") + kProgram + " [OPTION]...\n";
  text += "A crab on the river bank shoots chestnuts at monkeys and octopuses.\n\n";
  for (const OptionSpec& o : kOptions) {
    std::string left = std::string("  ") + o.name;
    if (o.valueName) left += std::string(" ") + o.valueName;
    // Pads the option column to 18 characters; the longest current entry, "  --record FILE", is
    // 15. An entry of 18 or more is left unpadded and meets its help text directly.
    if (left.size() < 18) left.resize(18, ' ');
    text += left + o.help + "\n";
  }
  text +=
      "\nThe data files are looked for in --data DIR, $ORU_DATA_DIR, the program's folder, the\n"
      "installed data folder and the current folder, in that order.\n"
      "A run started with --record or --replay, and every --headless run, prints one line on\n"
      "exit: frames run, final state, score and a hash of the last picture.\n";
  return text;
}

int ParseCommandLine(int argc, const char* const* argv, GameSettings* settings, std::FILE* out,
                     std::FILE* err) {
  // Works on a copy, so every error return and --help or --version leaves *settings unchanged. The
  // checks after the loop also see values the caller placed in *settings.
  GameSettings parsed = *settings;
  bool help = false, version = false;
  for (int i = 1; i < argc; ++i) {
    // A null argv entry becomes empty and is reported as the unexpected argument ''.
    std::string_view arg = argv[i] ? argv[i] : "";
    std::string_view name = arg;
    const char* value = nullptr;
    std::string joined;  // the value of --name=value
    // Only arguments starting with "--" are split, at the first '=': "--data=a=b" gives "a=b",
    // while "-h=x" stays whole and is unknown. joined must live until apply has run, since value
    // points into it.
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      joined = std::string(arg.substr(eq + 1));
    }
    const OptionSpec* option = FindOption(name);
    if (!option) {
      if (arg.starts_with("-")) return Misuse(err, "unknown option '" + std::string(arg) + "'");
      return Misuse(err, "unexpected argument '" + std::string(arg) + "'");
    }
    if (option->valueName) {
      // name is shorter than arg exactly when an '=' was present, even with nothing after it.
      if (name.size() != arg.size()) {
        value = joined.c_str();
      } else if (i + 1 < argc && argv[i + 1]) {
        value = argv[++i];
      } else {
        return Misuse(err, std::string(option->name) + " needs a value " + option->valueName);
      }
    } else if (name.size() != arg.size()) {
      return Misuse(err, std::string(option->name) + " takes no value");
    }
    // --help wins over --version, and neither is printed if a later argument is misused, because
    // misuse returns from inside the loop.
    switch (option->action) {
      case OptionAction::Help:
        help = true;
        break;
      case OptionAction::Version:
        version = true;
        break;
      case OptionAction::Apply: {
        std::string error;
        // The first failing value stops parsing. A repeated option overwrites earlier ones, so the
        // last one wins.
        if (!option->apply(parsed, value, &error)) return Misuse(err, error);
        break;
      }
    }
  }
  if (help) {
    std::fputs(UsageText().c_str(), out);
    return 0;
  }
  if (version) {
    std::fprintf(out, "%s %s\n", kProgram, ORU_VERSION);
    return 0;
  }
  // These checks run after the loop, so option order does not matter: "--force --record f" is
  // accepted.
  if (!parsed.recordFile.empty() && !parsed.replayFile.empty())
    return Misuse(err, "--record and --replay cannot be used together");
  if (parsed.frames != 0 && !parsed.headless) return Misuse(err, "--frames needs --headless");
  if (parsed.force && parsed.recordFile.empty()) return Misuse(err, "--force needs --record");
  *settings = parsed;
  return kRunGame;
}

bool HoldsGameData(const std::string& folder) {
  if (folder.empty() || !IsFolder(folder)) return false;
  // Any one of the four names is enough for the folder to count as holding the data.
  for (const char* name : {"brello_s.mid", "brello_s.dpa", "haikei1.bmp", "haikei1.dpa"})
    if (Exists(folder + "/" + name)) return true;
  return false;
}

std::string InstalledDataFolder(const std::string& executableFolder) {
  // With an unknown executable folder there is no installed folder either. DataFolderCandidates
  // skips both entries anyway.
  if (executableFolder.empty()) return {};
  return Utf8Name(Tidied(Utf8Path(executableFolder) / ORU_DATA_FROM_GAME_DIR));
}

std::vector<DataFolderCandidate> DataFolderCandidates(const GameSettings& settings,
                                                      const char* envDir,
                                                      const std::string& executableFolder,
                                                      const std::string& currentFolder) {
  std::vector<DataFolderCandidate> list;
  if (!settings.dataDir.empty()) list.push_back({"--data", settings.dataDir});
  if (envDir && *envDir) list.push_back({"ORU_DATA_DIR", envDir});
  if (!executableFolder.empty()) {
    list.push_back({"program folder", executableFolder});
    // Where the data is installed beside the program (the Windows zip), one entry says it all.
    const std::string installed = InstalledDataFolder(executableFolder);
    // Comparing the tidied paths treats "dir" and "dir/." as the same folder.
    if (Tidied(Utf8Path(installed)) != Tidied(Utf8Path(executableFolder)))
      list.push_back({"installed", installed});
  }
  list.push_back({"current folder", currentFolder.empty() ? std::string(".") : currentFolder});
  return list;
}

int CheckStartFiles(const GameSettings& settings, std::FILE* err) {
  if (!settings.dataDir.empty() && !HoldsGameData(settings.dataDir)) {
    oru::FileFacts facts;
    // HoldsGameData gives no reason, so the folder is examined again to choose one. Any failure to
    // examine it is reported as "no such folder".
    const bool exists = oru::ExamineFile(settings.dataDir.c_str(), facts);
    const char* reason = !exists ? "no such folder"
                         : facts.kind != oru::FileKind::kFolder
                             ? "is not a folder"
                             : "holds no game data (brello_s.mid, haikei1.bmp or "
                               "their .dpa packs)";
    std::fprintf(err, "%s: --data %s: %s\n", kProgram, oru::EscapedPath(settings.dataDir).c_str(),
                 reason);
    return 2;
  }
  if (!settings.recordFile.empty()) {
    // Every way the run file cannot be made is found here, before anything loads: a name the
    // system keeps for a device or a stream (CON, NUL, COM1, "old.orr:s" on Windows), a folder
    // that is not there, and what CanCreateRegularFile refuses.
    std::string reason;
    const std::string folder = oru::FolderOf(settings.recordFile);
    oru::FileFacts facts;
    // The first reason found wins: a reserved name, then the folder's existence, then its kind,
    // then whether the file can be created.
    if (const char* reserved = oru::ReservedNameReason(settings.recordFile.c_str())) {
      reason = reserved;
    } else if (!folder.empty() && !oru::ExamineFile(folder.c_str(), facts)) {
      reason = "its folder " + oru::EscapedPath(folder) +
               (oru::LastFileFault() == oru::FileFault::kMissing
                    ? std::string(" does not exist")
                    : " cannot be examined (" + std::string(oru::LastFileFaultText()) + ")");
    } else if (!folder.empty() && facts.kind != oru::FileKind::kFolder) {
      reason = "its folder " + oru::EscapedPath(folder) + " is not a folder";
    } else if (!oru::CanCreateRegularFile(settings.recordFile.c_str(), settings.force)) {
      reason = oru::LastError();
      // The hint is added only when LastError has exactly this text.
      if (reason == "exists already") reason += " (--force replaces it)";
    }
    // Only --record is checked here; --replay's file is not examined.
    if (reason.empty()) return kRunGame;
    std::fprintf(err, "%s: --record %s: %s\n", kProgram,
                 oru::EscapedPath(settings.recordFile).c_str(), reason.c_str());
    return 2;
  }
  return kRunGame;
}

bool EnterDataFolder(const GameSettings& settings, const char* envDir, std::FILE* err) {
  const std::string exeFolder = oru::FolderOf(oru::ExecutablePath());
  const std::string here = oru::CurrentFolder();
  const std::string current = here.empty() ? std::string(".") : here;
  const std::vector<DataFolderCandidate> candidates =
      DataFolderCandidates(settings, envDir, exeFolder, current);
  for (const DataFolderCandidate& c : candidates) {
    // A folder that holds the data but cannot be entered is passed over for the next candidate.
    if (HoldsGameData(c.folder) && oru::EnterFolder(c.folder.c_str())) return true;
  }
  std::string tried;
  for (const DataFolderCandidate& c : candidates) {
    if (!tried.empty()) tried += ", ";
    // Lists every candidate, including any skipped because EnterFolder failed.
    tried += oru::EscapedPath(c.folder) + " (" + c.why + ")";
  }
  std::fprintf(err,
               "%s: no game data (brello_s.mid, haikei1.bmp or their .dpa packs) in %s; "
               "playing without pictures and sound\n",
               kProgram, tried.c_str());
  return false;
}

}  // namespace brellow
