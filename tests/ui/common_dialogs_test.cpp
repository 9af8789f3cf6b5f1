// The common dialogs' seam, without a display.
#include "ui/common_dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/message_box.h"
#include "ui/ui_trace.h"

namespace {

// Kept at file scope so that the free function Record can reach it; the test that installs the
// hook clears it first.
std::vector<std::string> g_lines;
void Record(const std::string& line) { g_lines.push_back(line); }

}  // namespace

TEST(CommonDialogs, AnAnswererSeesTheRequestAndChoosesTheFile) {
  CommonDialogRequest seen;
  // The answerer stands in for the window: DoModal hands it the request and takes over its result,
  // paths and filter index. It refers to the local `seen`, so the earlier answerer goes back
  // before the test ends.
  const CommonDialogAnswerer saved = SetCommonDialogAnswerer([&](const CommonDialogRequest& request) {
    seen = request;
    CommonDialogAnswer answer;
    answer.result = IDOK;
    answer.paths = {"/scenes/Big Scene.vxq"};
    answer.filterIndex = 2;
    return answer;
  });
  CFileDialog dialog(true, "vxq", "", OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     "3D Scene Files (*.vxq)|*.vxq|All Files (*.*)|*.*||");
  // Set after construction and still seen by the answerer, because the request is read when
  // DoModal runs.
  dialog.m_request.title = "Open";
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(seen.kind, CommonDialogKind::FileOpen);
  EXPECT_EQ(seen.title, "Open");
  EXPECT_EQ(seen.flags, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
  EXPECT_EQ(seen.filter, "3D Scene Files (*.vxq)|*.vxq|All Files (*.*)|*.*||");
  EXPECT_EQ(dialog.GetPathName(), "/scenes/Big Scene.vxq");
  EXPECT_EQ(dialog.GetFileName(), "Big Scene.vxq");
  EXPECT_EQ(dialog.GetFileTitle(), "Big Scene");
  EXPECT_EQ(dialog.GetFileExt(), "vxq");
  EXPECT_EQ(dialog.GetFilterIndex(), 2);
  SetCommonDialogAnswerer(saved);
}

TEST(CommonDialogs, WithoutADisplayOrAnswererTheyCancelAtOnce) {
  const char* display = std::getenv("DISPLAY");
  // Copied into a string, since the pointer from getenv need not stay valid once the variable is
  // removed.
  const std::string savedDisplay = display ? display : "";
  unsetenv("DISPLAY");
  SetUiTraceHook(Record);
  g_lines.clear();
  CFileDialog save(false);
  EXPECT_EQ(save.DoModal(), IDCANCEL);
  EXPECT_EQ(save.GetPathName(), "");
  CColorDialog color(0x123456);
  EXPECT_EQ(color.DoModal(), IDCANCEL);
  // A cancelled dialog keeps the colour it was constructed with.
  EXPECT_EQ(color.GetColor(), 0x123456u);
  CFileDialog chooser(true, "jpg", "", OFN_ALLOWMULTISELECT | OFN_ENABLETEMPLATE | OFN_EXPLORER);
  // The template id changes the trace line: this request is reported as a chooser with its number,
  // 110.
  chooser.m_request.templateId = 110;
  EXPECT_EQ(chooser.DoModal(), IDCANCEL);
  EXPECT_TRUE(chooser.GetPaths().empty());
  EXPECT_EQ(chooser.GetFolderPath(), "");
  EXPECT_EQ(g_lines, (std::vector<std::string>{"No display: file save dialog refused\n",
                                               "No display: colour dialog refused\n",
                                               "No display: file open chooser 110 refused\n"}));
  ClearUiTraceHook(Record);
  // Tests that run later in this process may need the display.
  if (!savedDisplay.empty()) setenv("DISPLAY", savedDisplay.c_str(), 1);
}
