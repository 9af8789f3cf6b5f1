/*
 * Checks how a result code becomes a cause line and how the error box joins a step line with the
 * last error. The first tests build CResult objects directly, and a derived type shows that
 * Describe goes through the overridable GetErrorText. The box tests share the global g_lastError:
 * each sets it, calls ShowErrorBox and reads the request caught by a handler in place of a window.
 */
#include "base/result.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/app_identity.h"
#include "platform/message_box.h"

TEST(CResult, KnownCodesCarryTheirCauseLine) {
  const std::vector<std::pair<std::uint32_t, std::string>> table = {
      {0x88762711u, "Generic Error"},
      {0x88762712u, "Invalid Parameters passed into function"},
      {0x88762713u, "Programmer error, called function without proper initialization"},
      {0x88762714u, "Out of Memory"},
      {0x88762715u, "Object not found"},
      {0x88762716u, "Action not supported"},
      {0x88762717u, "Old version of DirectX"},
      {0x8876FFFFu, "Programmer's checking"},
  };
  for (const auto& [code, message] : table) {
    CResult result(static_cast<std::int32_t>(code));
    EXPECT_EQ(result.text, "CAUSE: " + message + "\n") << std::hex << code;
    // The old content shows that Describe replaces its argument. For a code without a text it does
    // so with an empty string and returns 0.
    std::string described = "old";
    EXPECT_EQ(result.Describe(described), 1);
    EXPECT_EQ(described, result.text);
  }
}

TEST(CResult, UnknownAndSuccessCodesHaveNoText) {
  // 0x88762710 and 0x88762718 lie directly below and above the run of known codes, so a bound that
  // is off by one fails here.
  for (const std::uint32_t code : {0u, 0x80004005u, 0x88762710u, 0x88762718u}) {
    CResult result(static_cast<std::int32_t>(code));
    EXPECT_EQ(result.text, "") << std::hex << code;
    std::string described = "old";
    EXPECT_EQ(result.Describe(described), 0);
    EXPECT_EQ(described, "");
    // Unlike Describe, GetErrorText leaves its output alone when it has no text for the code.
    std::string untouched = "keep";
    EXPECT_EQ(result.GetErrorText(untouched, static_cast<std::int32_t>(code)), 0);
    EXPECT_EQ(untouched, "keep");
  }
}

// A result type with texts of its own, as a plug-in adds for its codes.
class CExtraResult : public CResult {
 public:
  using CResult::CResult;
  int GetErrorText(std::string& out, std::int32_t c) override {
    if (c == 0x0000BEEF) {
      out = "Extra failure";
      return 1;
    }
    return CResult::GetErrorText(out, c);
  }
};

TEST(CResult, DescribeUsesTheTextsOfTheActualType) {
  CExtraResult result(0x0000BEEF);
  std::string described;
  EXPECT_EQ(result.Describe(described), 1);
  EXPECT_EQ(described, "CAUSE: Extra failure\n");
}

class ErrorBoxTest : public testing::Test {
 protected:
  void SetUp() override {
    SetApplicationTitle("VXQ Viewer");
    SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back(box);
      return IDOK;
    });
  }
  void TearDown() override {
    SetMessageBoxHandler({});
    SetApplicationTitle("");
    // The last error is global and would otherwise carry its cause into the next test's box.
    g_lastError = CResult();
  }
  std::vector<MessageBoxRequest> boxes;
};

TEST_F(ErrorBoxTest, StepLineAloneWithoutACause) {
  g_lastError = CResult(0x80004005);
  ShowErrorBox("Render Frame failed!");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Render Frame failed!");
  EXPECT_EQ(boxes[0].caption, "VXQ Viewer ERROR");
  // The mask 0xF0 keeps the icon bits of the flags and 0xF the button bits.
  EXPECT_EQ(boxes[0].flags & 0xF0, MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes[0].flags & 0xF, MB_OK);
  EXPECT_EQ(g_lastError.code, 0);
}

TEST_F(ErrorBoxTest, StepLineThenTheCauseAndTheLastErrorIsCleared) {
  g_lastError = CResult(static_cast<std::int32_t>(0x88762714u));
  ShowErrorBox("Create Port failed!");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Create Port failed!\nCAUSE: Out of Memory\n");
  EXPECT_EQ(g_lastError.code, 0);
  EXPECT_EQ(g_lastError.text, "");

  // Nothing sets g_lastError again, so a cause line here would be left over from the first box.
  ShowErrorBox("Second failure");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Second failure");
}
