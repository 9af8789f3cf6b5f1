// The plug-in's result texts: every DirectDraw, Direct3D and own code the table knows, once.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "Render/Direct3D/d3d_result.h"
#include "gfx/dx_types.h"

namespace {

// Looks codes up through CD3DResult and compares the answers with three lists: texts quoted in
// full, DirectDraw offsets whose wording is left open, and Direct3D offsets paired with a name.
// TextOf is the path for codes that must be known. The sweep near the end calls GetErrorText
// directly, because it also needs the answer for unknown codes. An offset n stands for the code
// 0x88760000 + n, so Dx(450) is 0x887601C2, a negative number once it is signed. A code added to
// the table must also be added to one of the lists.
constexpr std::int32_t Dx(std::uint32_t n) { return static_cast<std::int32_t>(0x88760000u + n); }

// The output starts as "untouched", so a lookup that returns 1 without writing a text still shows
// up in the caller's comparison. The check here does not stop the test: for an unknown code it
// records a failure, prints the code in hex and hands "untouched" back.
std::string TextOf(std::int32_t code) {
  CD3DResult result;
  std::string out = "untouched";
  EXPECT_EQ(result.GetErrorText(out, code), 1) << std::hex << code;
  return out;
}

struct QuotedRow {
  std::uint32_t code;
  const char* text;
};

// The texts shown word for word: the system codes and the DirectDraw codes the engine
// meets in its own handling.
constexpr QuotedRow kQuoted[] = {
    {0x80004001u, "Action not supported."},
    {0x80004005u, "Generic failure."},
    {0x800401F0u,
     "An attempt was made to invoke an interface member of a DirectDraw object\n created by CoCreateInstance() "
     "before it was initialized."},
    {0x8007000Eu, "DirectDraw does not have enough memory to perform the operation."},
    {0x80070057u, "One or more of the parameters passed to the callback function are incorrect."},
    {0x887600FFu, "Requested item was not found"},
    {0x8876017Cu, "DirectDraw does not have enough video memory to perform the operation."},
    {0x887601AEu, "Access to this surface is being refused because the surface is already\n locked by another thread."},
    {0x887601C2u,
     "Access to this surface is being refused because the surface is gone.\n The DIRECTDRAWSURFACE object "
     "representing this surface should have Restore called on it."},
    {0x8876021Cu,
     "Informs DirectDraw that the previous Blt which is transfering information\n to or from this Surface is "
     "incomplete."},
    {0x8876024Bu, "This surface can not be restored because it was created in a different mode."},
    // The plug-in's own codes keep the texts every result knows.
    {0x88762711u, "Generic Error"},
    {0x88762712u, "Invalid Parameters passed into function"},
    {0x88762713u, "Programmer error, called function without proper initialization"},
    {0x88762714u, "Out of Memory"},
    {0x88762715u, "Object not found"},
    {0x88762716u, "Action not supported"},
    {0x88762717u, "Old version of DirectX"},
    {0x8876FFFFu, "Programmer's checking"},
};

// The other DirectDraw codes (0x88760000 + n): each has one line of its own.
constexpr std::uint32_t kDirectDrawOwnWords[] = {
    5, 10, 20, 40, 55, 90, 95, 100, 110, 120, 130, 145, 150, 160,
    170, 180, 205, 210, 212, 215, 220, 222, 225, 230, 240, 250, 260, 270,
    280, 290, 310, 316, 317, 320, 330, 335, 340, 350, 360, 382, 384, 387,
    400, 410, 420, 435, 440, 460, 470, 480, 490, 510, 520, 521, 537, 560,
    561, 562, 563, 564, 565, 566, 567, 568, 569, 570, 571, 572, 573, 574,
    575, 576, 577, 578, 579, 580, 581, 582, 583, 584, 585, 586, 588, 589,
    590, 591, 592, 600, 601, 602, 620, 630, 640, 660, 680, 690, 691, 695,
    699,
};

// The name is only the tail of the expected text; the tests put "D3D reports " in front of it.
struct Direct3DRow {
  std::uint32_t n;
  const char* name;
};

constexpr Direct3DRow kDirect3D[] = {
    {700, "BADMAJORVERSION"}, {701, "BADMINORVERSION"}, {705, "INVALID_DEVICE"},
    {706, "INITFAILED"}, {707, "DEVICEAGGREGATED"}, {710, "EXECUTE_CREATE_FAILED"},
    {711, "EXECUTE_DESTROY_FAILED"}, {712, "EXECUTE_LOCK_FAILED"}, {713, "EXECUTE_UNLOCK_FAILED"},
    {714, "EXECUTE_LOCKED"}, {715, "EXECUTE_NOT_LOCKED"}, {716, "EXECUTE_FAILED"},
    {717, "EXECUTE_CLIPPED_FAILED"}, {720, "TEXTURE_NO_SUPPORT"}, {721, "TEXTURE_CREATE_FAILED"},
    {722, "TEXTURE_DESTROY_FAILED"}, {723, "TEXTURE_LOCK_FAILED"}, {724, "TEXTURE_UNLOCK_FAILED"},
    {725, "TEXTURE_LOAD_FAILED"}, {726, "TEXTURE_SWAP_FAILED"}, {727, "TEXTURE_LOCKED"},
    {728, "TEXTURE_NOT_LOCKED"}, {729, "TEXTURE_GETSURF_FAILED"}, {730, "MATRIX_CREATE_FAILED"},
    {731, "MATRIX_DESTROY_FAILED"}, {732, "MATRIX_SETDATA_FAILED"}, {733, "MATRIX_GETDATA_FAILED"},
    {734, "SETVIEWPORTDATA_FAILED"}, {735, "INVALIDCURRENTVIEWPORT"}, {736, "INVALIDPRIMITIVETYPE"},
    {737, "INVALIDVERTEXTYPE"}, {738, "TEXTURE_BADSIZE"}, {739, "INVALIDRAMPTEXTURE"},
    {740, "MATERIAL_CREATE_FAILED"}, {741, "MATERIAL_DESTROY_FAILED"}, {742, "MATERIAL_SETDATA_FAILED"},
    {743, "MATERIAL_GETDATA_FAILED"}, {744, "INVALIDPALETTE"}, {745, "ZBUFF_NEEDS_SYSTEMMEMORY"},
    {746, "ZBUFF_NEEDS_VIDEOMEMORY"}, {747, "SURFACENOTINVIDMEM"}, {750, "LIGHT_SET_FAILED"},
    {751, "LIGHTHASVIEWPORT"}, {752, "LIGHTNOTINTHISVIEWPORT"}, {760, "SCENE_IN_SCENE"},
    {761, "SCENE_NOT_IN_SCENE"}, {762, "SCENE_BEGIN_FAILED"}, {763, "SCENE_END_FAILED"},
    {770, "INBEGIN"}, {771, "NOTINBEGIN"}, {772, "NOVIEWPORTS"},
    {773, "VIEWPORTDATANOTSET"}, {774, "VIEWPORTHASNODEVICE"}, {775, "NOCURRENTVIEWPORT"},
    {2048, "INVALIDVERTEXFORMAT"}, {2050, "COLORKEYATTACHED"}, {2060, "VERTEXBUFFEROPTIMIZED"},
    {2061, "VBUF_CREATE_FAILED"}, {2062, "VERTEXBUFFERLOCKED"}, {2070, "ZBUFFER_NOTPRESENT"},
    {2071, "STENCILBUFFER_NOTPRESENT"}, {2072, "WRONGTEXTUREFORMAT"}, {2073, "UNSUPPORTEDCOLOROPERATION"},
    {2074, "UNSUPPORTEDCOLORARG"}, {2075, "UNSUPPORTEDALPHAOPERATION"}, {2076, "UNSUPPORTEDALPHAARG"},
    {2077, "TOOMANYOPERATIONS"}, {2078, "CONFLICTINGTEXTUREFILTER"}, {2079, "UNSUPPORTEDFACTORVALUE"},
    {2081, "CONFLICTINGRENDERSTATE"}, {2082, "UNSUPPORTEDTEXTUREFILTER"}, {2083, "TOOMANYPRIMITIVES"},
    {2084, "INVALIDMATRIX"}, {2085, "TOOMANYVERTICES"}, {2086, "CONFLICTINGTEXTUREPALETTE"},
};

// The comparison covers the whole string, including the line breaks inside some texts and the full
// stops that others lack.
TEST(DxResultTexts, QuotedCodesGiveTheirTexts) {
  for (const QuotedRow& row : kQuoted) EXPECT_EQ(TextOf(static_cast<std::int32_t>(row.code)), row.text);
}

TEST(DxResultTexts, Direct3DCodesNameTheirError) {
  for (const Direct3DRow& row : kDirect3D)
    EXPECT_EQ(TextOf(Dx(row.n)), std::string("D3D reports ") + row.name) << row.n;
}

// The graphics layer's own Direct3D codes carry the names the table gives their numbers.
TEST(DxResultTexts, LayerDirect3DCodesAreTheTablesNames) {
  // These constants come from the graphics layer, not from the lists above. If one of them had a
  // different number from the table's, the lookup would give another name or none, and the row
  // would fail.
  const struct {
    std::int32_t code;
    const char* name;
  } layerCodes[] = {{D3DERR_INBEGIN, "INBEGIN"},
                    {D3DERR_NOTINBEGIN, "NOTINBEGIN"},
                    {D3DERR_VIEWPORTHASNODEVICE, "VIEWPORTHASNODEVICE"},
                    {D3DERR_NOCURRENTVIEWPORT, "NOCURRENTVIEWPORT"},
                    {D3DERR_INVALIDVERTEXFORMAT, "INVALIDVERTEXFORMAT"}};
  for (const auto& row : layerCodes) EXPECT_EQ(TextOf(row.code), std::string("D3D reports ") + row.name);
}

// The wording is free, but the text must have at least 16 characters and no line break, and it may
// not occur twice among these codes. The set's insert reports false for a text already seen, which
// exposes two codes sharing one line.
TEST(DxResultTexts, OtherDirectDrawCodesSayInOneLineWhatFailed) {
  std::set<std::string> seen;
  for (std::uint32_t n : kDirectDrawOwnWords) {
    const std::string text = TextOf(Dx(n));
    EXPECT_GT(text.size(), 15u) << n;
    EXPECT_EQ(text.find('\n'), std::string::npos) << n;
    EXPECT_TRUE(seen.insert(text).second) << n << " repeats " << text;
  }
}

TEST(DxResultTexts, TableHoldsExactlyTheListedCodes) {
  std::set<std::uint32_t> listed;
  for (const QuotedRow& row : kQuoted) listed.insert(row.code);
  for (std::uint32_t n : kDirectDrawOwnWords) listed.insert(0x88760000u + n);
  for (const Direct3DRow& row : kDirect3D) listed.insert(0x88760000u + row.n);
  // 19 quoted rows, 99 DirectDraw offsets and 75 Direct3D offsets make 193. A set drops
  // duplicates, so this size also proves that no code stands in two lists or twice in one. The
  // test stops here if it is wrong, since the sweep below relies on the set.
  ASSERT_EQ(listed.size(), 193u);
  // Every code of the DirectX facility and the system codes around them: known exactly
  // when listed; an unknown code leaves the text alone.
  CD3DResult result;
  // The sweep runs from offset 0 to 10016, a little past the last of the consecutive own codes,
  // 0x88762717. The system codes and 0x8876FFFF lie outside it and are covered by the quoted
  // texts.
  for (std::uint32_t code = 0x88760000u; code <= 0x88762720u; ++code) {
    // A fresh string for each code keeps the text of a known code from being mistaken for output
    // of the unknown one after it.
    std::string out = "untouched";
    const int known = result.GetErrorText(out, static_cast<std::int32_t>(code));
    EXPECT_EQ(known, listed.count(code) ? 1 : 0) << std::hex << code;
    if (!known) {
      EXPECT_EQ(out, "untouched");
    }
  }
  // Samples outside the sweep: zero, a neighbour of the listed system codes, the code just below
  // 0x8876FFFF, and the first one after the 0x8876 block.
  for (std::uint32_t code : {0u, 0x80004002u, 0x8876FFFEu, 0x88770000u}) {
    std::string out = "untouched";
    EXPECT_EQ(result.GetErrorText(out, static_cast<std::int32_t>(code)), 0) << std::hex << code;
    EXPECT_EQ(out, "untouched");
  }
}

// The plain constructor leaves the text empty for a lost surface, although the full table knows
// that code; it does describe 0x88762711. Caused() describes Direct3D codes as well, and gives an
// empty text for zero and for the unknown offset 1. A description is wrapped as "CAUSE: " plus the
// text plus a line break.
TEST(DxResultTexts, ConstructionUsesTheBaseTableAndCausedTheFullOne) {
  const std::int32_t surfaceLost = Dx(450);
  EXPECT_EQ(CD3DResult(surfaceLost).text, "");
  EXPECT_EQ(CD3DResult(static_cast<std::int32_t>(0x88762711u)).text, "CAUSE: Generic Error\n");
  EXPECT_EQ(CD3DResult::Caused(Dx(700)).text, "CAUSE: D3D reports BADMAJORVERSION\n");
  EXPECT_EQ(CD3DResult::Caused(Dx(700)).code, Dx(700));
  EXPECT_EQ(CD3DResult::Caused(0).text, "");
  EXPECT_EQ(CD3DResult::Caused(Dx(1)).text, "");
  // Describe fills in afterwards what the constructor left empty, here writing into the result's
  // own text member. Searching backwards from position 0 makes rfind a test for the prefix, so
  // only the first line of the two-line text is compared.
  CD3DResult described(surfaceLost);
  EXPECT_EQ(described.Describe(described.text), 1);
  EXPECT_EQ(described.text.rfind("CAUSE: Access to this surface is being refused because the surface is gone.\n", 0), 0u);
}

}  // namespace
