// A render plug-in for the engine list: its descriptor tells the version it is built
// with (TEST_ENGINE_VERSION) and hands out no render object. Built with
// TEST_ENGINE_NO_DESC it answers no descriptor; with TEST_ENGINE_NO_EXPORT it exports
// nothing.
#include <cstdio>

#include "vxq/export.h"
#include "vxq/render.h"

#ifndef TEST_ENGINE_NO_EXPORT
namespace {

class TestRenderDesc final : public IRenderDesc {
 public:
  TestRenderDesc() { std::snprintf(description_, sizeof description_, "Test Engine %04X", TEST_ENGINE_VERSION); }
  const char* GetRenderName() override { return "Test"; }
  const char* GetRenderDescription() override { return description_; }
  std::uint16_t GetRenderVersion() override { return TEST_ENGINE_VERSION; }
  IRender* GetRender() override { return nullptr; }

 private:
  char description_[32];
};

TestRenderDesc g_desc;

}  // namespace

extern "C" VXQ_EXPORT IRenderDesc* GetRenderDesc() {
#ifdef TEST_ENGINE_NO_DESC
  return nullptr;
#else
  return &g_desc;
#endif
}
#endif
