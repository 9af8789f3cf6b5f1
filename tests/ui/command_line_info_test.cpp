/*
 * Checks how a list of arguments turns into a shell command and a file name. ParseArguments walks
 * the list and hands each argument to the virtual ParseParam with a flag mark and a last mark. The
 * first test looks at what the base parser leaves in its members, the second overrides ParseParam
 * to see the calls themselves.
 */
#include "ui/command_line_info.h"

#include <gtest/gtest.h>

TEST(CommandLineInfo, ArgumentsSetTheShellCommand) {
  struct Case {
    std::vector<std::string> arguments;
    CCommandLineInfo::ShellCommand command;
    std::string file;
  };
  const Case cases[] = {
      {{}, CCommandLineInfo::FileNew, ""},
      {{"/data/scene.vxq"}, CCommandLineInfo::FileOpen, "/data/scene.vxq"},
      {{"-Unregister"}, CCommandLineInfo::AppUnregister, ""},
      {{"-unregserver"}, CCommandLineInfo::AppUnregister, ""},
      {{"-p", "a.vxq"}, CCommandLineInfo::FilePrint, "a.vxq"},
      {{"-pt", "a.vxq", "printer"}, CCommandLineInfo::FilePrintTo, "a.vxq"},
      {{"-unknown", "b.vxq"}, CCommandLineInfo::FileOpen, "b.vxq"},
      {{"a.vxq", "b.vxq"}, CCommandLineInfo::FileOpen, "a.vxq"},
  };
  for (const Case& c : cases) {
    CCommandLineInfo info;
    info.ParseArguments(c.arguments);
    EXPECT_EQ(info.m_nShellCommand, c.command) << testing::PrintToString(c.arguments);
    EXPECT_EQ(info.m_strFileName, c.file) << testing::PrintToString(c.arguments);
  }
}

TEST(CommandLineInfo, DerivedParsersSeeFlagsWithoutTheirDashAndTheLastMark) {
  struct Recorder : CCommandLineInfo {
    void ParseParam(const std::string& param, bool isFlag, bool isLast) override {
      seen.push_back(param + (isFlag ? "+f" : "") + (isLast ? "+l" : ""));
    }
    std::vector<std::string> seen;
  } info;
  info.ParseArguments({"-rot", "-90", "/abs/path", "-"});
  // A dash with text after it makes a flag, digits included, so -90 arrives as 90; a leading slash
  // does not.
  EXPECT_EQ(info.seen, (std::vector<std::string>{"rot+f", "90+f", "/abs/path", "-+l"}));
}
