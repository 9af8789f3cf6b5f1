// A render engine for the program's window tests: its renderer makes no device. Built as
// "test_engine.dlr", whose renderer is created and valid until destroyed; as
// "failing_engine.dlr" (VXQ_ENGINE_FAILS), whose Create fails with a text of its own; and
// as "still_engine.dlr" (VXQ_ENGINE_NEVER_VALID), which is created but never valid, so
// the program runs without drawing.
#include "common/null_render.h"
#include "vxq/export.h"

namespace {

#if defined(VXQ_ENGINE_FAILS)
constexpr bool kCreateFails = true;
constexpr bool kEverValid = true;
constexpr char kName[] = "failing";
#elif defined(VXQ_ENGINE_NEVER_VALID)
constexpr bool kCreateFails = false;
constexpr bool kEverValid = false;
constexpr char kName[] = "still";
#else
constexpr bool kCreateFails = false;
constexpr bool kEverValid = true;
constexpr char kName[] = "test";
#endif

class TestRender final : public NullRender {
 public:
  long Create(HWND, HWND, int, std::uint32_t, std::uint32_t, std::uint32_t) override {
    created_ = !kCreateFails;
    return kCreateFails ? kRenderGenericError : 0;
  }
  void Destroy() override {
    created_ = false;
  }
  int IsValid() override { return created_ && kEverValid ? 1 : 0; }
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
