// The standard options of a game on RunGame.
#include "oru/game_loop/game_settings.h"

#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "oru/data/escaped_name.h"
#include "oru/platform/process.h"

namespace oru {
namespace {

// A whole decimal number within [low, high], or false. Digits only, as the game reads its own
// options: no sign, no spaces around it (" 3", "3 " and "+3" are all refused).
bool ReadNumber(std::string_view text, std::uint64_t low, std::uint64_t high,
                std::uint64_t& value) {
  std::uint64_t v = 0;
  const char* end = text.data() + text.size();
  const auto [last, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || last != end || v < low || v > high) return false;
  value = v;
  return true;
}

}  // namespace

int ReadGameOptions(int argc, char** argv, GameSettings& settings, std::vector<std::string>* rest,
                    std::FILE* out, std::FILE* err) {
  StoreArguments(argc, argv);
  const char* program = argc > 0 && argv && argv[0] ? argv[0] : settings.caption;
  const auto misuse = [&](const std::string& what) {
    std::fprintf(err, "%s: %s (--help lists the options)\n", Escaped(program).c_str(),
                 Escaped(what).c_str());
    return 2;
  };
  // Appended, not "'" + text: GCC 12 at -O3 warns falsely about the insert that would make.
  const auto quoted = [](std::string_view text) {
    std::string q = "'";
    q.append(text).push_back('\'');
    return q;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i] ? argv[i] : "";
    // --name=value gives an option its value in the same argument, as the game's options do.
    std::string_view name = arg;
    std::string_view joined;
    bool hasJoined = false;
    if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      joined = arg.substr(eq + 1);
      hasJoined = true;
    }
    // The option's value: joined, else the next argument; false when there is none.
    const auto value = [&](std::string_view& text) {
      if (hasJoined) {
        text = joined;
        return true;
      }
      if (i + 1 >= argc || !argv[i + 1]) return false;
      text = argv[++i];
      return true;
    };
    std::string_view text;
    std::uint64_t number = 0;
    if (name == "--help" || name == "-h") {
      if (hasJoined) return misuse(std::string(name) + " takes no value");
      std::fprintf(out,
                   "usage: %s [options]\n"
                   "  --frames N      stop after N frames (N from 1 to 2^62)\n"
                   "  --headless      no window, sound or pacing; frames as fast as they go\n"
                   "  --scale N       the window N times the screen (1 to 4)\n"
                   "  --full-screen   take the display over\n"
                   "  -h, --help      print this and exit\n"
                   "An option's value may also follow an equals sign: --frames=300.\n",
                   Escaped(program).c_str());
      return 0;
    } else if (name == "--frames") {
      if (!value(text)) return misuse("--frames needs a number of frames from 1 to 2^62");
      if (!ReadNumber(text, 1, std::uint64_t{1} << 62, number))
        return misuse("--frames takes a whole number from 1 to 2^62, not " + quoted(text));
      settings.frames = number;
    } else if (name == "--scale") {
      if (!value(text)) return misuse("--scale needs a scale from 1 to 4");
      if (!ReadNumber(text, 1, 4, number))
        return misuse("--scale takes a whole number from 1 to 4, not " + quoted(text));
      settings.scale = static_cast<int>(number);
    } else if (name == "--headless" || name == "--full-screen" || name == "--fullscreen") {
      if (hasJoined) return misuse(std::string(name) + " takes no value");
      (name == "--headless" ? settings.headless : settings.fullScreen) = true;
    } else if (rest) {
      rest->emplace_back(arg);
    } else {
      return misuse(quoted(arg) + " is not an option");
    }
  }
  return kRunTheGame;
}

}  // namespace oru
