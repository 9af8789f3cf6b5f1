/*
 * Checks the order, the limit and the storage of a recent-file list. The first test works in
 * memory alone; the second writes a list to the profile under a temporary home and reads it back
 * through a second list object.
 */
#include "ui/recent_file_list.h"

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/scoped_test_home.h"

TEST(RecentFileList, NewestFirstWithoutDuplicatesAndCapped) {
  CRecentFileList list("Recent File List", "File%d", 9);
  for (int i = 1; i <= 10; ++i) list.Add("/f" + std::to_string(i) + ".vxq");
  // After the ten adds the list runs from f10 down to f2; adding f5 again moves it to the front,
  // giving 5, 10, 9, 8, 7, 6, 4, 3, 2.
  list.Add("/f5.vxq");
  ASSERT_EQ(list.GetCount(), 9);
  EXPECT_EQ(list[0], "/f5.vxq");
  EXPECT_EQ(list[1], "/f10.vxq");
  EXPECT_EQ(list[6], "/f4.vxq");  // f5 left its old place
  EXPECT_EQ(list[8], "/f2.vxq");  // f1 was dropped when f10 came
  list.Remove(0);
  EXPECT_EQ(list[0], "/f10.vxq");
  EXPECT_EQ(list.GetCount(), 8);
  // An index past the end yields an empty string.
  EXPECT_EQ(list[20], "");
}

TEST(RecentFileList, KeptInTheProfileAsFileOneToNine) {
  ScopedTestHome home;
  // A leftover entry beyond the two written below: WriteList has to clear unused slots too, or
  // File7 would survive.
  ProfileWriteString("Recent File List", "File7", "/stale.vxq");
  CRecentFileList list("Recent File List", "File%d", 9);
  list.Add("/old.vxq");
  list.Add("/new.vxq");
  ASSERT_TRUE(list.WriteList());
  ProfileReload();
  EXPECT_EQ(ProfileGetString("Recent File List", "File1"), "/new.vxq");
  EXPECT_EQ(ProfileGetString("Recent File List", "File2"), "/old.vxq");
  EXPECT_EQ(ProfileGetString("Recent File List", "File7"), "");
  CRecentFileList read("Recent File List", "File%d", 9);
  read.ReadList();
  ASSERT_EQ(read.GetCount(), 2);
  EXPECT_EQ(read[0], "/new.vxq");
}
