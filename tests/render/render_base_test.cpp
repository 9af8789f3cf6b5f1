// What a render object gets from the base class for the operations it does not
// override, and the order of the operations in the table that the program calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "common/null_render.h"
#include "common/virtual_slot.h"
#include "vxq/render.h"

namespace {

// A render object that defines only what the base class leaves pure.
using BaseOnly = NullRenderStream<>;

// One row ties an operation to its place in the virtual table and to the base class's answer. The
// test checks the two separately: slot against expectedSlot in every row, and the result of call
// against expected only where call is set.
struct BaseSlot {
  // Printed when a check of the row fails, and otherwise unused. The two overloaded operations add
  // their kind of argument in parentheses, so that a failure tells 13 from 14 and 43 from 44.
  const char* name;
  int slot;          // as the table holds it
  int expectedSlot;
  // The render object comes in as a parameter, so the rows can be built before it exists. A
  // nullptr here gives an empty function, and the loop then checks the slot alone.
  std::function<long(IRender&)> call;  // void operations give 0
  // Compared only when call is set, so the 0 in a row with a nullptr call has no meaning.
  long expected;
};

// A short name that keeps the rows readable. As a long it is negative: the bits 0x88762716 read as
// a signed 32-bit number are -2005522666.
constexpr long kNo = kRenderNotSupported;

using Proj4 = long (IRender::*)(int, float, double, double);
using ProjM = long (IRender::*)(int, matrix*);
using PalC = long (IRender::*)(color*);
using PalE = long (IRender::*)(PALETTEENTRY*);

// Lets an operation without a result stand in a function that must give a long. It runs f and then
// gives 0, so such a row, whose expected value is 0, shows only that the call comes back.
long Void(const std::function<void()>& f) {
  f();
  return 0;
}

// The rows run in table order on a single object, so the operations after row 7 are called on an
// object that has already had Destroy called. The base class's answers must not depend on that.
TEST(RenderBase, EveryOperationAnswersAsTheBaseClassSaysInItsSlot) {
  // These locals are arguments for the calls below. The lambdas capture them by reference, so they
  // must be declared before the table and outlive it.
  matrix m{};
  CBox box{};
  CRect rect{};
  CPoint point{};
  CFRect frect{};
  color c{1, 2, 3};
  PALETTEENTRY pe{};
  // Passed as places for results to GetZValue, GetModeInfo and GetFullModeInfo. What they hold
  // afterwards is not compared; only the returned code counts.
  std::uint32_t u = 0, w = 0, h = 0;
  // Neither 0 nor 1, so that a yes or no written by IsBoxInView would change it and be seen in the
  // last check of this test.
  int flag = 7;
  HDC dc = nullptr;
  // The expected slots run from 1 to 63 without a gap, so an operation added, removed or moved in
  // the interface shifts every row behind it. An overloaded name needs the static_cast to choose
  // which method is meant. Where a result is wrapped as long{...}, the braces refuse a narrowing
  // conversion, so a result type that does not fit a long stops the build instead of being cut.
  const BaseSlot table[] = {
      {"init", VirtualSlotAfterDestructor(&IRender::init), 1, nullptr, 0},
      {"close", VirtualSlotAfterDestructor(&IRender::close), 2, nullptr, 0},
      {"systemMessage", VirtualSlotAfterDestructor(&IRender::systemMessage), 3, nullptr, 0},
      {"onMessage", VirtualSlotAfterDestructor(&IRender::onMessage), 4, nullptr, 0},
      {"onCycle", VirtualSlotAfterDestructor(&IRender::onCycle), 5, nullptr, 0},
      {"Create", VirtualSlotAfterDestructor(&IRender::Create), 6, nullptr, 0},
      {"Destroy", VirtualSlotAfterDestructor(&IRender::Destroy), 7, [](IRender& r) { return Void([&] { r.Destroy(); }); }, 0},
      {"InitGroup", VirtualSlotAfterDestructor(&IRender::InitGroup), 8, [](IRender& r) { return r.InitGroup(0, nullptr); }, kNo},
      {"FiniGroup", VirtualSlotAfterDestructor(&IRender::FiniGroup), 9, [](IRender& r) { return Void([&] { r.FiniGroup(0); }); }, 0},
      {"InitTransforms", VirtualSlotAfterDestructor(&IRender::InitTransforms), 10, [](IRender& r) { return r.InitTransforms(0); }, kNo},
      {"SetViewTransform", VirtualSlotAfterDestructor(&IRender::SetViewTransform), 11, [&](IRender& r) { return r.SetViewTransform(0, &m); }, kNo},
      {"SetWorldTransform", VirtualSlotAfterDestructor(&IRender::SetWorldTransform), 12, [&](IRender& r) { return r.SetWorldTransform(0, &m); }, kNo},
      {"SetProjTransform(matrix)", VirtualSlotAfterDestructor(static_cast<ProjM>(&IRender::SetProjTransform)), 13, [&](IRender& r) { return r.SetProjTransform(0, &m); }, kNo},
      {"SetProjTransform(fov)", VirtualSlotAfterDestructor(static_cast<Proj4>(&IRender::SetProjTransform)), 14, [](IRender& r) { return r.SetProjTransform(0, 1.0f, 1.0, 100.0); }, kNo},
      {"InitLights", VirtualSlotAfterDestructor(&IRender::InitLights), 15, [](IRender& r) { return r.InitLights(0, nullptr, 0); }, kNo},
      {"UpdateLight", VirtualSlotAfterDestructor(&IRender::UpdateLight), 16, [](IRender& r) { return r.UpdateLight(0, nullptr, 0); }, kNo},
      {"FiniLights", VirtualSlotAfterDestructor(&IRender::FiniLights), 17, [](IRender& r) { return Void([&] { r.FiniLights(0); }); }, 0},
      {"SetAmbientColor", VirtualSlotAfterDestructor(&IRender::SetAmbientColor), 18, [&](IRender& r) { return r.SetAmbientColor(c); }, kNo},
      {"InitMaterials", VirtualSlotAfterDestructor(&IRender::InitMaterials), 19, [](IRender& r) { return r.InitMaterials(0, nullptr, 0); }, kNo},
      {"UpdateMaterial", VirtualSlotAfterDestructor(&IRender::UpdateMaterial), 20, [](IRender& r) { return r.UpdateMaterial(0, nullptr, 0); }, kNo},
      {"FiniMaterials", VirtualSlotAfterDestructor(&IRender::FiniMaterials), 21, [](IRender& r) { return Void([&] { r.FiniMaterials(0); }); }, 0},
      {"SetCurrentMaterial", VirtualSlotAfterDestructor(&IRender::SetCurrentMaterial), 22, [](IRender& r) { return r.SetCurrentMaterial(0, 0); }, kNo},
      {"SetMaterialFrame", VirtualSlotAfterDestructor(&IRender::SetMaterialFrame), 23, [](IRender& r) { return r.SetMaterialFrame(0, 0, 0); }, kNo},
      {"InitMeshes", VirtualSlotAfterDestructor(&IRender::InitMeshes), 24, [](IRender& r) { return r.InitMeshes(0, nullptr, 0); }, kNo},
      {"UpdateMesh", VirtualSlotAfterDestructor(&IRender::UpdateMesh), 25, [](IRender& r) { return r.UpdateMesh(0, nullptr, 0); }, kNo},
      {"FiniMeshes", VirtualSlotAfterDestructor(&IRender::FiniMeshes), 26, [](IRender& r) { return Void([&] { r.FiniMeshes(0); }); }, 0},
      {"InitViewports", VirtualSlotAfterDestructor(&IRender::InitViewports), 27, [&](IRender& r) { return r.InitViewports(0, &frect, 1); }, kNo},
      {"UpdateViewport", VirtualSlotAfterDestructor(&IRender::UpdateViewport), 28, [&](IRender& r) { return r.UpdateViewport(0, &frect, 0); }, kNo},
      {"FiniViewports", VirtualSlotAfterDestructor(&IRender::FiniViewports), 29, [](IRender& r) { return Void([&] { r.FiniViewports(0); }); }, 0},
      {"SetBackground", VirtualSlotAfterDestructor(&IRender::SetBackground), 30, [](IRender& r) { return r.SetBackground(0, 0); }, kNo},
      {"ClearCurrentViewport", VirtualSlotAfterDestructor(&IRender::ClearCurrentViewport), 31, [](IRender& r) { return r.ClearCurrentViewport(1, 1); }, kNo},
      {"SetCurrentViewport", VirtualSlotAfterDestructor(&IRender::SetCurrentViewport), 32, [](IRender& r) { return r.SetCurrentViewport(0, 0); }, kNo},
      {"GetCurrentViewport", VirtualSlotAfterDestructor(&IRender::GetCurrentViewport), 33, [&](IRender& r) { return r.GetCurrentViewport(&rect); }, kNo},
      {"IsBoxInView", VirtualSlotAfterDestructor(&IRender::IsBoxInView), 34, [&](IRender& r) { return r.IsBoxInView(&box, &flag); }, kNo},
      {"BeginRender", VirtualSlotAfterDestructor(&IRender::BeginRender), 35, [](IRender& r) { return r.BeginRender(); }, kNo},
      {"EndRender", VirtualSlotAfterDestructor(&IRender::EndRender), 36, [](IRender& r) { return r.EndRender(); }, kNo},
      {"RenderMesh", VirtualSlotAfterDestructor(&IRender::RenderMesh), 37, [](IRender& r) { return r.RenderMesh(0, 0); }, kNo},
      {"SetRenderState", VirtualSlotAfterDestructor(&IRender::SetRenderState), 38, [](IRender& r) { return r.SetRenderState(TRenderState{7}, 1); }, kNo},
      {"Restore", VirtualSlotAfterDestructor(&IRender::Restore), 39, [](IRender& r) { return r.Restore(); }, 0},
      {"Blit", VirtualSlotAfterDestructor(&IRender::Blit), 40, [](IRender& r) { return r.Blit(); }, kNo},
      {"ClearRender", VirtualSlotAfterDestructor(&IRender::ClearRender), 41, [](IRender& r) { return r.ClearRender(); }, kNo},
      {"SetRenderDefaults", VirtualSlotAfterDestructor(&IRender::SetRenderDefaults), 42, [](IRender& r) { return r.SetRenderDefaults(); }, kNo},
      {"SetPalette(color)", VirtualSlotAfterDestructor(static_cast<PalC>(&IRender::SetPalette)), 43, [&](IRender& r) { return r.SetPalette(&c); }, kNo},
      {"SetPalette(entry)", VirtualSlotAfterDestructor(static_cast<PalE>(&IRender::SetPalette)), 44, [&](IRender& r) { return r.SetPalette(&pe); }, kNo},
      {"RealizePalette", VirtualSlotAfterDestructor(&IRender::RealizePalette), 45, [](IRender& r) { return r.RealizePalette(); }, kNo},
      {"GetZValue", VirtualSlotAfterDestructor(&IRender::GetZValue), 46, [&](IRender& r) { return r.GetZValue(&point, &u); }, kNo},
      {"FlipToGDI", VirtualSlotAfterDestructor(&IRender::FlipToGDI), 47, [](IRender& r) { return r.FlipToGDI(1); }, kNo},
      {"FlipToFullscreen", VirtualSlotAfterDestructor(&IRender::FlipToFullscreen), 48, [](IRender& r) { return r.FlipToFullscreen(1); }, kNo},
      {"GetModeInfo", VirtualSlotAfterDestructor(&IRender::GetModeInfo), 49, [&](IRender& r) { return r.GetModeInfo(w, h, u); }, kNo},
      {"GetFullModeInfo", VirtualSlotAfterDestructor(&IRender::GetFullModeInfo), 50, [&](IRender& r) { return r.GetFullModeInfo(w, h, u); }, kNo},
      {"GetOrder", VirtualSlotAfterDestructor(&IRender::GetOrder), 51, [](IRender& r) { return long{r.GetOrder()}; }, 0},
      {"IsValid", VirtualSlotAfterDestructor(&IRender::IsValid), 52, [](IRender& r) { return long{r.IsValid()}; }, 0},
      {"IsFullscreen", VirtualSlotAfterDestructor(&IRender::IsFullscreen), 53, [](IRender& r) { return long{r.IsFullscreen()}; }, 0},
      {"IsPalettized", VirtualSlotAfterDestructor(&IRender::IsPalettized), 54, [](IRender& r) { return long{r.IsPalettized()}; }, 0},
      {"OnMove", VirtualSlotAfterDestructor(&IRender::OnMove), 55, [](IRender& r) { return r.OnMove(); }, 0},
      {"OnResize", VirtualSlotAfterDestructor(&IRender::OnResize), 56, [](IRender& r) { return r.OnResize(); }, 0},
      {"GetDC", VirtualSlotAfterDestructor(&IRender::GetDC), 57, [&](IRender& r) { return r.GetDC(dc); }, kNo},
      {"ReleaseDC", VirtualSlotAfterDestructor(&IRender::ReleaseDC), 58, [](IRender& r) { return Void([&] { r.ReleaseDC(); }); }, 0},
      {"CallProperties", VirtualSlotAfterDestructor(&IRender::CallProperties), 59, [](IRender& r) { return r.CallProperties(); }, kNo},
      {"CallSetup", VirtualSlotAfterDestructor(&IRender::CallSetup), 60, [](IRender& r) { return r.CallSetup(); }, kNo},
      {"GetDrawStripCallback", VirtualSlotAfterDestructor(&IRender::GetDrawStripCallback), 61, [](IRender& r) { return r.GetDrawStripCallback() ? 1L : 0L; }, 0},
      {"GetBoxInViewCallback", VirtualSlotAfterDestructor(&IRender::GetBoxInViewCallback), 62, [](IRender& r) { return r.GetBoxInViewCallback() ? 1L : 0L; }, 0},
      {"GetLastErrorText", VirtualSlotAfterDestructor(&IRender::GetLastErrorText), 63, nullptr, 0},
  };
  // One object serves all rows. It is made with nothing but its default constructor: neither init
  // nor Create is called on it before the loop.
  BaseOnly render;
  // EXPECT rather than ASSERT, so one wrong row does not hide the others. After a shift in the
  // table, the first name reported shows where it began.
  for (const BaseSlot& row : table) {
    EXPECT_EQ(row.slot, row.expectedSlot) << row.name;
    // Calling an empty std::function throws std::bad_function_call, so the rows without a call
    // have to be passed over here.
    if (row.call) {
      EXPECT_EQ(row.call(render), row.expected) << row.name;
    }
  }
  // Matters where long has 64 bits: the code kept as an unsigned value would be 2289444630, which
  // is above 0, and a caller testing for a result below 0 would take the failure for success.
  EXPECT_LT(kRenderNotSupported, 0) << "a failure code is below 0 as a long";
  // The cast keeps the low 32 bits, so a sign-extended negative long compares equal to the plain
  // code.
  EXPECT_EQ(static_cast<std::uint32_t>(kRenderNotSupported), 0x88762716u);
  EXPECT_EQ(flag, 7) << "IsBoxInView of the base writes nothing";
}

// The system's own result codes cross the plug-in boundary by value.
TEST(RenderBase, ResultNamesKeepTheirCodes) {
  // Each name stands beside its code as an unsigned 32-bit number, written out here so that a
  // changed constant cannot change the expectation along with it.
  const std::pair<long, std::uint32_t> names[] = {
      {kRenderGenericError, 0x88762711u},   {kRenderInvalidParameters, 0x88762712u},
      {kRenderNotInitialized, 0x88762713u}, {kRenderOutOfMemory, 0x88762714u},
      {kRenderObjectNotFound, 0x88762715u}, {kRenderNotSupported, 0x88762716u},
      {kRenderOldDirectX, 0x88762717u},     {kRenderOwnError, 0x8876FFFFu},
  };
  // Both checks are needed. The cast alone would also accept a positive 64-bit value with the same
  // low bits, and the sign alone would accept any other negative number.
  for (const auto& [name, code] : names) {
    EXPECT_LT(name, 0) << std::hex << code;
    EXPECT_EQ(static_cast<std::uint32_t>(name), code);
  }
}

// Covers both ways of copying: c is built from a, while b already exists and is assigned to.
TEST(RenderBase, CopyTakesTheBusManagerOnly) {
  BaseOnly a, b;
  // The address of a serves as a recognisable value that is not null. The test only compares this
  // pointer and never calls through it, since no manager stands behind it.
  a.manager = reinterpret_cast<IVXQManager*>(&a);
  // Must come after manager is set, because the constructor can only copy what a holds at this
  // moment.
  BaseOnly c(a);
  b = a;
  EXPECT_EQ(b.manager, a.manager);
  EXPECT_EQ(c.manager, a.manager);
}

// The indexes here count from 0 at the start of each table, so a first operation at 0 means that
// nothing, a destructor included, stands before it.
TEST(RenderBase, DescriptorAndShadowInterfacesKeepTheirSlotOrder) {
  EXPECT_EQ(VirtualTableIndex(&IRenderDesc::GetRenderName), 0) << "no destructor in the descriptor's table";
  EXPECT_EQ(VirtualTableIndex(&IRenderDesc::GetRender), 3);
  // GetRender has to be found at index 3 through either descriptor type, so code that knows only
  // the first one still reaches the right entry.
  EXPECT_EQ(VirtualTableIndex(&IRenderDesc2::GetRender), 3);
  EXPECT_EQ(VirtualTableIndex(&IRender2::GetShadowMode), 0);
  EXPECT_EQ(VirtualTableIndex(&IRender2::AddShadowCaster), 2);
  EXPECT_EQ(VirtualTableIndex(&IRender2::DoShadow), 3);
  EXPECT_EQ(VirtualTableIndex(&IRender2::GetFullscreenOrigin), 4);
  EXPECT_EQ(VirtualTableIndex(&IRender2::SetDevice), 5);
  // The reserved entry is pinned as well: without it, an operation declared later would move up
  // into index 6.
  EXPECT_EQ(VirtualTableIndex(&IRender2::ReservedSlot6), 6);
}

}  // namespace
