// A render engine for the program's window tests: its renderer makes no device. Built as
// "test_engine.dlr", whose renderer is created and valid until destroyed, and as
// "failing_engine.dlr" (VXQ_ENGINE_FAILS), whose Create fails with a text of its own.
// Every Create and Destroy appends a line to the file VXQ_ENGINE_LOG names, when set.
#include <cstdio>
#include <cstdlib>

#include "common/null_render.h"
#include "vxq/export.h"

namespace {

#ifdef VXQ_ENGINE_FAILS
constexpr bool kCreateFails = true;
constexpr char kName[] = "failing";
#else
constexpr bool kCreateFails = false;
constexpr char kName[] = "test";
#endif

void Log(const char* what) {
  const char* path = std::getenv("VXQ_ENGINE_LOG");
  std::FILE* log = path ? std::fopen(path, "a") : nullptr;
  if (!log) return;
  std::fprintf(log, "%s %s\n", kName, what);
  std::fclose(log);
}

class TestRender final : public NullRender {
 public:
  long Create(HWND, HWND, int, std::uint32_t, std::uint32_t, std::uint32_t) override {
    Log("create");
    created_ = !kCreateFails;
    return kCreateFails ? kRenderGenericError : 0;
  }
  void Destroy() override {
    Log("destroy");
    created_ = false;
  }
  int IsValid() override { return created_ ? 1 : 0; }
  const char* GetLastErrorText() override { return kCreateFails ? "the test engine makes no device" : ""; }

 private:
  bool created_ = false;
};

class TestDesc final : public IRenderDesc {
 public:
  const char* GetRenderName() override { return kName; }
  const char* GetRenderDescription() override { return "Window test engine"; }
  std::uint16_t GetRenderVersion() override { return 0x0600; }
  IRender* GetRender() override { return &render_; }

 private:
  TestRender render_;
};

TestDesc g_desc;

}  // namespace

extern "C" VXQ_EXPORT IRenderDesc* GetRenderDesc() { return &g_desc; }
