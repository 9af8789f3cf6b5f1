// The About box's link opener: the address reaches the opener as one argument, whatever
// it holds, and nothing runs through a shell.
#include "app/dialogs/link_static.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/file_bytes.h"
#include "common/scoped_env.h"
#include "common/temp_folder.h"
#include "platform/clock.h"

namespace {

TEST(LinkOpener, TheAddressIsOneArgumentOfXdgOpenAndNeverReachesAShell) {
  TempFolder folder("vxq-link-");
  const std::string log = folder.Path() + "/opened.txt";
  const std::string stub = folder.Path() + "/stub/xdg-open";
  // Logs the argument count, then each argument on its own line, so an address split at its space
  // would log 2, not 1.
  WriteBytes(stub, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" + log + "'\n");
  std::filesystem::permissions(stub, std::filesystem::perms::owner_all);
  // The stub's folder comes first, so a lookup by name finds it before an installed xdg-open.
  ScopedEnv path("PATH", (folder.Path() + "/stub:" + std::getenv("PATH")).c_str());
  const std::string hacked = folder.Path() + "/hacked";
  const std::string address = "http://example.org/a b;$(touch " + hacked + ")`touch " + hacked + "`";

  CLinkStatic link;
  link.SetLink(address);
  link.OpenLink();
  // The opener runs detached, so the log is polled, for about 5 seconds at most (500 waits of 10
  // ms).
  for (int i = 0; i < 500 && ReadBytes(log).empty(); ++i) SleepMs(10);
  EXPECT_EQ(ReadBytes(log), "1\n" + address + "\n");
  EXPECT_FALSE(std::filesystem::exists(hacked));

  // A program that cannot be started and an empty argument list must both come back as false.
  EXPECT_FALSE(SpawnDetached({folder.Path() + "/missing-opener", "x"}));
  EXPECT_FALSE(SpawnDetached({}));
}

}  // namespace
