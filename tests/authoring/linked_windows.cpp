// The tests link the plug-in's window part in: the plug-in's code reaches it as it would
// the loaded part.
#include <gtest/gtest.h>

#include "authoring/window_part.h"

namespace {

class LinkedWindows : public testing::Environment {
 public:
  void SetUp() override { UseLinkedWindows(GetAuthoringWindows()); }
};

const testing::Environment* const kLinkedWindows = testing::AddGlobalTestEnvironment(new LinkedWindows);

}  // namespace
