// ReadGameOptions: the standard options, their misuses, and arguments left to the program.
#include "oru/game_loop/game_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace oru {
namespace {

// What one call of ReadGameOptions left behind: its return code, the settings it filled, the
// arguments it passed on when given a list for them, and all it wrote to its two streams.
struct Parsed {
  int code;
  GameSettings settings;
  std::vector<std::string> rest;
  std::string out, err;
};

// Runs ReadGameOptions on "game" followed by args, capturing what it prints.
Parsed Read(std::vector<std::string> args, bool keepRest) {
  // The program's name takes argv[0], as a command line gives it, so the test's own arguments
  // start at argv[1].
  args.insert(args.begin(), "game");
  std::vector<char*> argv;
  // The pointers lead into args' own strings, so args must not change until ReadGameOptions
  // returns.
  for (std::string& a : args) argv.push_back(a.data());
  Parsed p;
  // Temporary files take what the parser prints, so the test reads it back instead of it reaching
  // the console.
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  // With keepRest false the parser gets no list for leftovers, and an unknown argument such as
  // --fast is then a misuse, as the cases below expect.
  p.code = ReadGameOptions(static_cast<int>(argv.size()), argv.data(), p.settings,
                           keepRest ? &p.rest : nullptr, out, err);
  for (auto [file, text] : {std::pair{out, &p.out}, std::pair{err, &p.err}}) {
    // The parser's writes left each file's position at its end, so it is rewound first; closing a
    // tmpfile also deletes it.
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text->push_back(static_cast<char>(c));
    std::fclose(file);
  }
  return p;
}

TEST(GameSettingsTest, StandardOptionsFillTheSettings) {
  const Parsed p = Read({"--frames", "300", "--headless", "--scale", "3", "--full-screen"}, false);
  EXPECT_EQ(p.code, kRunTheGame);
  EXPECT_EQ(p.settings.frames, 300u);
  EXPECT_TRUE(p.settings.headless);
  EXPECT_EQ(p.settings.scale, 3);
  EXPECT_TRUE(p.settings.fullScreen);
  EXPECT_EQ(p.err, "");
  // The game's spelling works too.
  EXPECT_TRUE(Read({"--fullscreen"}, false).settings.fullScreen);

  // The game's own spellings: a value after an equals sign, the largest frame count stated.
  const Parsed joined = Read({"--frames=3", "--scale=2", "--frames", "4611686018427387904"}, false);
  EXPECT_EQ(joined.code, kRunTheGame);
  // The later --frames replaces --frames=3, and 2^62 itself is taken, while 2^62 + 1 is refused
  // among the misuses.
  EXPECT_EQ(joined.settings.frames, 4611686018427387904u);
  EXPECT_EQ(joined.settings.scale, 2);
  EXPECT_EQ(joined.err, "");

  const Parsed none = Read({}, false);
  EXPECT_EQ(none.code, kRunTheGame);
  // With no options the defaults stand: no frame limit given (0), a window, and scale 1.
  EXPECT_EQ(none.settings.frames, 0u);
  EXPECT_FALSE(none.settings.headless);
  EXPECT_EQ(none.settings.scale, 1);
}

TEST(GameSettingsTest, MisusesExitWithCodeTwoNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    const char* named;
  };
  const Case cases[] = {
      {{"--frames"}, "--frames"},
      {{"--frames", "0"}, "--frames"},
      {{"--frames", "-3"}, "--frames"},
      {{"--frames", "12x"}, "--frames"},
      {{"--scale", "5"}, "--scale"},
      {{"--scale", "0"}, "--scale"},
      {{"--scale"}, "--scale"},
      {{"--fast"}, "--fast"},
      {{"--headless", "extra"}, "extra"},
      // Numbers are digits only, as the game reads them: no sign and no space on either side.
      {{"--frames", " 3"}, "' 3'"},
      {{"--frames", "3 "}, "'3 '"},
      {{"--frames", "+3"}, "'+3'"},
      {{"--frames=+3"}, "'+3'"},
      {{"--scale", " 2"}, "' 2'"},
      {{"--frames="}, "''"},
      {{"--frames", "4611686018427387905"}, "2^62"},
      {{"--frames", "18446744073709551616"}, "2^62"},
      {{"--headless=yes"}, "--headless takes no value"},
      {{""}, "'' is not an option"},
  };
  for (const Case& c : cases) {
    const Parsed p = Read(c.args, false);
    // The case's first argument names it when it fails.
    EXPECT_EQ(p.code, 2) << c.args[0];
    EXPECT_NE(p.err.find(c.named), std::string::npos) << p.err;
    // The first newline being the last character means the message is exactly one line.
    EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << "one line: " << p.err;
  }
}

TEST(GameSettingsTest, HelpPrintsTheOptionsAndExitsWithZero) {
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    // Help placed after a valid option and before an unknown one still exits with 0 and reports
    // nothing, so --bogus after it is never read as a misuse.
    const Parsed p = Read({"--frames", "3", help, "--bogus"}, false);
    EXPECT_EQ(p.code, 0);
    // Every option, and the bounds on the numbers.
    for (const char* text :
         {"--frames", "--headless", "--scale", "--full-screen", "-h", "2^62", "1 to 4"})
      EXPECT_NE(p.out.find(text), std::string::npos) << text;
    EXPECT_EQ(p.err, "");
  }
}

TEST(GameSettingsTest, UnknownArgumentsGoToTheProgramWhenItTakesThem) {
  // --script and level2 are unknown, so they go to rest in their order, while --frames 9 between
  // them is taken as usual.
  const Parsed p = Read({"--script", "--frames", "9", "level2"}, true);
  EXPECT_EQ(p.code, kRunTheGame);
  EXPECT_EQ(p.rest, (std::vector<std::string>{"--script", "level2"}));
  EXPECT_EQ(p.settings.frames, 9u);
}

}  // namespace
}  // namespace oru
