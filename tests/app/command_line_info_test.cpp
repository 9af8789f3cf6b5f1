/*
 * Runs ParseCommandLine over hand-written argument lists and checks the fields it leaves in
 * CViewCommandLineInfo. Parse supplies the program name as argument 0, so a test lists what a user
 * would type after it, and returns a fresh result that no other case has touched. The cases go
 * from a complete line to single rules: number ranges, matching of option names, defaults, plain
 * arguments and length limits.
 */
#include "app/command_line_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pointers in argv point into args, which is taken by value and so stays alive until the parse
// is done.
CViewCommandLineInfo Parse(std::vector<std::string> args) {
  std::vector<const char*> argv = {"VXQVorlex"};
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  CViewCommandLineInfo info;
  ParseCommandLine(info, static_cast<int>(argv.size()), argv.data());
  return info;
}

TEST(CommandLine, FullBatchLineWithLongAndUpperCaseOptionNames) {
  const CViewCommandLineInfo info =
      Parse({"-OUTPUT", "Out/Turn.VXQ", "-rotate", "-90", "-width", "320", "-h", "240", "-Reverse", "-html",
             "-panel", "-g", "12", "Shots/Turn_01#36.JPG"});
  EXPECT_EQ(info.outputPath, "Out/Turn.VXQ") << "paths keep their case";
  EXPECT_EQ(info.fileName, "Shots/Turn_01#36.JPG");
  // -90 is brought up by one turn: -90 + 360 = 270.
  EXPECT_EQ(info.rot, 270);
  EXPECT_EQ(info.width, 320);
  EXPECT_EQ(info.height, 240);
  EXPECT_EQ(info.rever, 1);
  EXPECT_EQ(info.htm, 1);
  EXPECT_EQ(info.panel, 1);
  EXPECT_EQ(info.group, 12);
  EXPECT_EQ(info.plainCount, 1);
  EXPECT_EQ(info.pendingOption, "");
  EXPECT_EQ(info.paste + info.play + info.unreg, 0);
}

TEST(CommandLine, RotationIsBroughtIntoAFullTurn) {
  // 725 - 2 * 360 = 5, and -2147483648 leaves -128 after whole turns, which becomes 232. The
  // 14-digit value stops at 2147483647 first, whose remainder is 127.
  const struct {
    const char* value;
    int rot;
  } cases[] = {{"-90", 270}, {"725", 5}, {"360", 0}, {"-720", 0}, {"359", 359}, {"abc", 0},
               {"  45deg", 45}, {"-2147483648", 232}, {"99999999999999", 127}};
  for (const auto& c : cases) {
    EXPECT_EQ(Parse({"-rot", c.value}).rot, c.rot) << c.value;
  }
}

TEST(CommandLine, SwitchesMatchByTheirBeginning) {
  const struct {
    const char* option;
    int CViewCommandLineInfo::*field;
  } cases[] = {{"-pasteboard", &CViewCommandLineInfo::paste}, {"-PLAY", &CViewCommandLineInfo::play},
               {"-unregister", &CViewCommandLineInfo::unreg}, {"-reverse", &CViewCommandLineInfo::rever},
               {"-htm", &CViewCommandLineInfo::htm},          {"-panels", &CViewCommandLineInfo::panel}};
  for (const auto& c : cases) {
    EXPECT_EQ(Parse({c.option}).*c.field, 1) << c.option;
  }
  EXPECT_EQ(Parse({"-p"}).paste + Parse({"-p"}).play, 0) << "'p' begins neither switch word";
}

TEST(CommandLine, GroupWithoutNumberTakesTheDefaultAndTheFile) {
  const CViewCommandLineInfo info = Parse({"-g", "scene.jpg"});
  EXPECT_EQ(info.group, 120);
  EXPECT_EQ(info.outputPath, ".vxq");
  EXPECT_EQ(info.fileName, "scene.jpg");
  // Here -o came first and -g has its number, so neither default applies.
  EXPECT_EQ(Parse({"-o", "x.mov", "-g", "8", "a.jpg"}).outputPath, "x.mov") << "a given output stays";
}

TEST(CommandLine, UnknownOptionWaitsForAValueThatNoTestTakes) {
  const CViewCommandLineInfo info = Parse({"-frobnicate", "value", "src.jpg"});
  EXPECT_EQ(info.fileName, "src.jpg");
  EXPECT_EQ(info.plainCount, 2) << "the unclaimed value counts as a plain argument";
  EXPECT_EQ(Parse({"-zz"}).pendingOption, "zz");
  EXPECT_EQ(Parse({"-"}).fileName, "-") << "a lone '-' is a plain argument";
}

TEST(CommandLine, SlashStartsAPathNotAnOption) {
  // All three words are plain, and the last one seen stays as fileName.
  const CViewCommandLineInfo info = Parse({"/o", "out.vxq", "/data/src.jpg"});
  EXPECT_EQ(info.outputPath, "");
  EXPECT_EQ(info.plainCount, 3);
  EXPECT_EQ(info.fileName, "/data/src.jpg");
}

TEST(CommandLine, PendingValueIsTakenEvenWhenItLooksLikeAnOption) {
  EXPECT_EQ(Parse({"-o", "-rot"}).outputPath, "-rot");
  EXPECT_EQ(Parse({"-o", "-rot"}).pendingOption, "");
}

TEST(CommandLine, OverlongPathsAreRefusedAndOptionNamesBounded) {
  const std::string longPath(CViewCommandLineInfo::kMaxPathLength + 1, 'a');
  const CViewCommandLineInfo info = Parse({"-o", longPath, longPath});
  // Two paths are refused but the field reads 1: it is a flag, not a count.
  EXPECT_EQ(info.overlong, 1);
  EXPECT_TRUE(info.outputPath.empty());
  EXPECT_TRUE(info.fileName.empty());
  EXPECT_EQ(Parse({"-" + longPath}).pendingOption.size(), CViewCommandLineInfo::kMaxOptionLength);
  // A path of exactly the maximum length still passes.
  EXPECT_EQ(Parse({"-o", std::string(CViewCommandLineInfo::kMaxPathLength, 'b')}).overlong, 0);
}

}  // namespace
