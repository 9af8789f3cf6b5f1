// Shared pieces of the dialogs' tests: a private program folder and profile, the test
// render plug-ins placed there under the names a test gives them, and the dialogs'
// resource file beside them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/file_bytes.h"
#include "platform/scoped_test_home.h"

class DialogsFixture : public testing::Test {
 protected:
  DialogsFixture() {
    for (const char* resource : {"VXQVorlex.dialogs.xrc", "VXQVorlex.dialogs.159.xpm"}) {
      std::filesystem::copy_file(std::string(VXQ_DIALOG_RESOURCES) + resource, home.ProgramFolder() + resource);
    }
  }

  // Puts the test engine `variant` ("0500", "nodesc", ...) into the program folder as
  // `name`; answers its full path there.
  std::string PutEngine(const std::string& variant, const std::string& name) {
    const std::string path = home.ProgramFolder() + name;
    std::filesystem::copy_file(std::string(VXQ_TEST_ENGINES) + "engine_" + variant + ".dlr", path);
    return path;
  }

  ScopedTestHome home{"VXQVorlex"};
};
