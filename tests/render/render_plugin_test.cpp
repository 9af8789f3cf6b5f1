// The render plug-in loaded as the program loads it: by file name beside the program,
// through its one export.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/scoped_test_home.h"
#include "platform/shared_library.h"
#include "vxq/render.h"

namespace {

// Each test gets its own program folder holding a copy of the built plug-in, loads it by bare file
// name and reaches it through the one exported function. Members are destroyed in reverse order,
// so the library object goes before the folder object it was loaded from.
class RenderPlugin : public testing::Test {
 protected:
  void SetUp() override {
    // The name is appended directly, so ProgramFolder() has to end in a separator. Without options
    // copy_file reports an existing target as an error, so the folder must not hold the plug-in
    // already.
    std::filesystem::copy_file(VXQ_RENDER_PLUGIN, home.ProgramFolder() + "VXQrend.dlr");
    // A fatal failure here ends SetUp and the test body is skipped, so no test calls through a
    // null getDesc.
    ASSERT_TRUE(library.Load("VXQrend.dlr")) << library.LastError();
    getDesc = reinterpret_cast<GetRenderDescFunction>(library.Symbol(kGetRenderDescExport));
    ASSERT_NE(getDesc, nullptr);
  }

  ScopedTestHome home;
  SharedLibrary library;
  GetRenderDescFunction getDesc = nullptr;
};

// The dynamic symbols a library defines, as nm lists them.
std::string DefinedDynamicSymbols(const std::string& file) {
  const std::string command = "nm -D --defined-only --format=just-symbols '" + file + "'";
  // unique_ptr does not call its deleter on null, so a failed popen never reaches pclose; the
  // result is then an empty string.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

TEST_F(RenderPlugin, DescriptorNamesTheEngineAndHandsOutOneRenderObject) {
  IRenderDesc* desc = getDesc();
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(getDesc(), desc);
  EXPECT_STREQ(desc->GetRenderName(), "Direct3D");
  EXPECT_STREQ(desc->GetRenderDescription(), "Direct3D Immediate Mode Render Engine");
  EXPECT_EQ(desc->GetRenderVersion(), 0x500);
  IRender* render = desc->GetRender();
  ASSERT_NE(render, nullptr);
  EXPECT_EQ(desc->GetRender(), render);
  EXPECT_EQ(render->IsValid(), 0);
  EXPECT_STREQ(render->GetLastErrorText(), "");
}

TEST_F(RenderPlugin, GroupOperationsReachTheContentThroughTheTable) {
  IRender* render = getDesc()->GetRender();
  CDskTbl table;
  // Only group 1 is created, so the next call, on group 0, must be refused.
  ASSERT_EQ(render->InitGroup(1, &table), 0);
  EXPECT_EQ(render->InitTransforms(0), kRenderNotInitialized);
  EXPECT_STREQ(render->GetLastErrorText(), "CAUSE: Programmer error, called function without proper initialization\n");
  // The group exists; without a device its content answers with the missing set-up.
  EXPECT_EQ(render->InitTransforms(1), kRenderNotInitialized);
  EXPECT_TRUE(std::string(render->GetLastErrorText()).starts_with("File = Render/Direct3D/d3dmain.cpp"));
  render->Destroy();
  EXPECT_EQ(render->InitTransforms(1), kRenderNotInitialized) << "Destroy ends every group";
}

TEST(RenderPluginFile, ExportsOnlyTheDescriptorFunction) {
  // The output has one name per line, so a second export would add a line and break the equality.
  EXPECT_EQ(DefinedDynamicSymbols(VXQ_RENDER_PLUGIN), "GetRenderDesc\n");
}

}  // namespace
