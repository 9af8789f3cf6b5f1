// The desktop clipboard: xclip reads our block and writes one we read.
#include <cstdlib>

#include "common/file_bytes.h"
#include "ui/clipboard.h"
#include "ui/gui_fixture.h"

using gui_test::GuiTest;
using gui_test::RunWhilePumping;

// Sends a block to xclip and takes one back, both under the registered format name. Each block
// holds zero bytes, so a transfer that stopped at a zero would fail the comparison.
TEST_F(GuiTest, OtherProgramsReadAndWriteOurFormatByName) {
  const unsigned format = RegisterClipboardFormat("Tessan 3D data");
  const std::vector<std::uint8_t> block = {'V', 'X', 'Q', 0, 0, 200, 1, 0, 42};
  ASSERT_TRUE(OpenClipboard(frame_->GetSafeHwnd()));
  EmptyClipboard();
  ASSERT_TRUE(SetClipboardData(format, block));
  CloseClipboard();

  const std::string read = folder_->Path() + "/read.bin";
  // The message loop must run meanwhile, because this program has to answer xclip's request for
  // the data.
  ASSERT_EQ(RunWhilePumping("timeout 8 xclip -selection clipboard -t 'Tessan 3D data' -o > '" + read + "'"), 0);
  const std::string readBytes = ReadBytes(read);
  EXPECT_EQ(std::vector<std::uint8_t>(readBytes.begin(), readBytes.end()), block);

  const std::string written = folder_->Path() + "/written.bin";
  // The length is given because the text holds zeros: 3 bytes, "scene" and a last zero make 9.
  const std::string writtenBytes("\x01\x00\x02scene\x00", 9);
  WriteBytes(written, writtenBytes);
  ASSERT_EQ(std::system(("xclip -selection clipboard -t 'Tessan 3D data' -i '" + written + "'").c_str()), 0);
  PumpFor(100);
  EXPECT_TRUE(IsClipboardFormatAvailable(format));
  ASSERT_TRUE(OpenClipboard(frame_->GetSafeHwnd()));
  const auto got = GetClipboardData(format);
  CloseClipboard();
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(std::string(got->begin(), got->end()), writtenBytes);
}
