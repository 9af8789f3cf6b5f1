/*
 * Tests message boxes where no window is shown: the answer comes from the flags or from an
 * installed handler. The handler stays installed until replaced, so the tests clear it with an
 * empty one.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MessageBox, DefaultAnswerOfEachButtonSet) {
  struct Case {
    unsigned flags;
    int answer;
  };
  // The default button number counts within the set: the second button is Cancel for OK/Cancel but
  // No for Yes/No/Cancel. Icon flags do not change the answer.
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONERROR, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL, IDYES},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONEXCLAMATION, IDCANCEL},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultMessageBoxAnswer(c.flags), c.answer) << std::hex << c.flags;
}

TEST(MessageBox, WithoutDisplayWritesToStandardErrorAndAnswersAtOnce) {
  SetMessageBoxHandler({});
  testing::internal::CaptureStderr();
  const int answer = ShowMessageBox(nullptr, "Save changes?", "VXQ", MB_YESNOCANCEL | MB_DEFBUTTON2);
  const std::string written = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(written, "VXQ: Save changes?\n");
}

TEST(MessageBox, RecorderSeesEveryBoxAndChoosesTheAnswer) {
  std::vector<MessageBoxRequest> seen;
  // Only the address of this variable matters; it stands in for an owner window.
  int dummy = 0;
  SetMessageBoxHandler([&](const MessageBoxRequest& box) {
    seen.push_back(box);
    return IDCANCEL;
  });
  EXPECT_EQ(ShowMessageBox(&dummy, "text", "caption", MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
  // Setting a handler returns the one it replaces. Clearing it here also matters because the
  // recorder refers to the local vector.
  const MessageBoxHandler previous = SetMessageBoxHandler({});
  EXPECT_TRUE(static_cast<bool>(previous));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].owner, &dummy);
  EXPECT_EQ(seen[0].text, "text");
  EXPECT_EQ(seen[0].caption, "caption");
  EXPECT_EQ(seen[0].flags, MB_OKCANCEL | MB_ICONWARNING);
}
