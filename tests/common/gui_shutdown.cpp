// Linked into every window test program: the toolkit is shut down after the last test,
// so the leak check at exit sees only what the program itself kept.
#include <gtest/gtest.h>

#include "ui/display.h"

namespace {

class GuiShutdown : public testing::Environment {
 public:
  void TearDown() override { ShutdownGui(); }
};

const testing::Environment* const kGuiShutdown = testing::AddGlobalTestEnvironment(new GuiShutdown);

}  // namespace
