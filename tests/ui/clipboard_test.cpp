// The clipboard inside the process (no display).
#include "ui/clipboard.h"

#include <gtest/gtest.h>

TEST(Clipboard, BlocksKeepTheirBytesAndTrueSizeWithoutADisplay) {
  const unsigned format = RegisterClipboardFormat("Tessan 3D data");
  // Registered formats are numbered from 0xC000 up, and the number belongs to the name: asking for
  // the same name again gives the same one.
  EXPECT_GE(format, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("Tessan 3D data"), format);
  EXPECT_NE(RegisterClipboardFormat("Other"), format);
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);

  // Zero bytes in the middle and a 255 make this a block that no text handling would carry over
  // whole; all 13 bytes must come back.
  const std::vector<std::uint8_t> block = {'V', 'X', 0, 0, 1, 2, 3, 0, 255, 7, 0, 0, 9};
  EXPECT_FALSE(SetClipboardData(format, block)) << "the clipboard is not open";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr)) << "open once at a time";
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_TRUE(SetClipboardData(format, block));
  EXPECT_FALSE(SetClipboardData(0x1234, block)) << "an unregistered format";
  EXPECT_TRUE(CloseClipboard());

  EXPECT_TRUE(IsClipboardFormatAvailable(format));
  // Registering the name again yields its earlier number, so this asks about a known format that
  // holds no data.
  EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("Other")));
  ASSERT_TRUE(OpenClipboard(nullptr));
  const auto read = GetClipboardData(format);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, block);
  // Shared, the block is the one the clipboard keeps.
  const ClipboardBlock shared = ShareClipboardData(format);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(*shared, block);
  EXPECT_EQ(ShareClipboardData(format), shared);
  // Emptying takes the data away at once, while the clipboard is still open.
  EXPECT_TRUE(EmptyClipboard());
  EXPECT_FALSE(GetClipboardData(format).has_value());
  EXPECT_TRUE(CloseClipboard());
}
