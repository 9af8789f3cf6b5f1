// Live edits of materials: pictures loaded into texture frames and cached by name, text
// drawn into a texture, a texture saved, and the entries each of them may touch.
#include <cstring>

#include "imaging/image/image_buf.h"
#include "live_edit_fixture.h"
#include "vxq/bus_status.h"

namespace {

using Calls = std::vector<std::string>;

// Posts DATA.MATERIAL messages to a running scene and checks the texture bytes, the recorded
// renderer calls and the trace lines that come of them. A test fills the materials list first and
// then calls Start, because the messages are answered from the table the scene runs on. Picture
// writes the input files and Frame reads the pixels back out of the material's pixel entry. The
// renderer's call list and the redraw counter add up over a test, so they are cleared before a
// step whose own effect is to be seen.
class MaterialEditTest : public LiveEditTest {
 protected:
  // A picture file of width x height pixels of `bytes`, every byte `fill`.
  std::string Picture(const std::string& file, int width, int height, int bytes, std::uint8_t fill) {
    // The vector owns the pixels and the image merely borrows them. The pointer is taken back
    // before the image goes out of scope, so the buffer keeps one owner.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * bytes, fill);
    CImageBuf image;
    image.width = width;
    image.height = height;
    image.bytesPerPixel = bytes;
    image.pixels = pixels.data();
    const std::string path = folder.Path() + "/" + file;
    EXPECT_TRUE(image.SaveToFile(path.c_str())) << path;
    image.pixels = nullptr;
    return path;
  }
  // Frames lie one after another in a single entry. For 4 x 2 pixels of 24 bits a frame takes 4 *
  // 2 * 3 = 24 bytes, so frame 2 starts at byte 48. Take the pointer anew after a message, since a
  // MAP can change the material's size, depth and entry. Nothing here checks f against the entry's
  // size.
  std::uint8_t* Frame(std::uint16_t m, int f) {
    const CMtl& mat = Material(m);
    return Pixels(mat.pixelEntry) + static_cast<std::size_t>(f) * mat.width * mat.height * (mat.bitsPerPixel / 8);
  }
};

// Walks one material through the name cache: three loads that each add a frame, a repeat that is
// found by name, and the same repeat with caching off, which has to go to the disk.
TEST_F(MaterialEditTest, PicturesBecomeFramesNamedInOrderAndComeBackByNameInAnyCase) {
  materials = {Textured("Wall", 24, 4, 2), CMtl{}};
  Start();
  const std::string names[] = {Picture("one.bmp", 4, 2, 3, 10), Picture("two.bmp", 4, 2, 3, 20),
                               Picture("three.bmp", 4, 2, 3, 30)};
  Post("DATA.MATERIAL.Wall.CACHE", Payload().i32(1));
  Post("DATA.MATERIAL.Wall.MAP", Payload().str(names[0]));  // replaces the texture: frame 0
  Post("DATA.MATERIAL.Wall.MAP", Payload().str(names[1]));
  Post("DATA.MATERIAL.Wall.MAP", Payload().str(names[2]));
  // The unary plus makes a promoted copy, so the macro binds its reference to that copy and not to
  // the field in the record.
  EXPECT_EQ(+Material(0).frames, 3);
  // The fills are 10, 20 and 30, so any byte tells which picture a frame holds: byte 5 of frame 1
  // must be 20.
  for (int f = 0; f < 3; ++f) EXPECT_EQ(Frame(0, f)[5], 10 * (f + 1)) << "frame " << f;
  EXPECT_EQ(render.Named("SetMaterialFrame"),
            (Calls{"SetMaterialFrame(2,0,0)", "SetMaterialFrame(2,1,0)", "SetMaterialFrame(2,2,0)"}));
  EXPECT_EQ(scene->frameCaches[0].Count(), 3);

  // Asked for again, in another case: the frame is switched, nothing loaded or redrawn.
  render.calls.clear();
  redraws = 0;
  std::string again = names[1];
  // The last seven characters are the file name, "two.bmp", which becomes "TWO.BMP". The folder
  // part keeps its case.
  for (auto i = again.size() - 7; i < again.size(); ++i) again[i] = static_cast<char>(std::toupper(again[i]));
  Post("DATA.MATERIAL.Wall.MAP", Payload().str(again));
  EXPECT_EQ(render.calls, (Calls{"SetMaterialFrame(2,1,0)"}));
  EXPECT_EQ(redraws, 0);

  // The file is opened by the name as given: on this system another case is another file.
  Post("DATA.MATERIAL.Wall.CACHE", Payload().i32(0));
  Post("DATA.MATERIAL.Wall.MAP", Payload().str(again));
  // The failed load must leave the three frames as they are.
  EXPECT_EQ(+Material(0).frames, 3);
  EXPECT_TRUE(Traced("IScene: can't load picture '" + again + "' for MATERIAL 'Wall'\n")) << Trace();
}

TEST_F(MaterialEditTest, WithCachingOffAPictureAfterCachedFramesGoesIntoTheFrameAppended) {
  materials = {Textured("Wall", 24, 4, 2), CMtl{}};
  Start();
  Post("DATA.MATERIAL.Wall.MAP", Payload().str(Picture("a.bmp", 4, 2, 3, 10)));
  Post("DATA.MATERIAL.Wall.MAP", Payload().str(Picture("b.bmp", 4, 2, 3, 20)));
  // No CACHE message came before this one, yet both pictures must have got frames of their own:
  // the next picture is expected as the third frame, not in place of an earlier one.
  Post("DATA.MATERIAL.Wall.CACHE", Payload().i32(0));
  render.calls.clear();
  Post("DATA.MATERIAL.Wall.MAP", Payload().str(Picture("c.bmp", 4, 2, 3, 30)));
  ASSERT_EQ(+Material(0).frames, 3);
  EXPECT_EQ(Frame(0, 1)[0], 20) << "a cached frame stays";
  EXPECT_EQ(Frame(0, 2)[0], 30);
  EXPECT_EQ(render.Named("SetMaterialFrame"), Calls{"SetMaterialFrame(2,2,0)"});
}

TEST_F(MaterialEditTest, AnAppendCopiesOnlyWhatTheOldEntryHolds) {
  materials = {Textured("Wall", 24, 4, 2), CMtl{}};
  Start();
  Post("DATA.MATERIAL.Wall.MAP", Payload().str(Picture("a.bmp", 4, 2, 3, 10)));
  // The count now claims 5 * 24 = 120 bytes while the entry holds the 24 of one frame. An append
  // that trusted the count would read 96 bytes past the end of the entry.
  Material(0).frames = 5;  // more frames than the entry holds
  Post("DATA.MATERIAL.Wall.MAP", Payload().str(Picture("b.bmp", 4, 2, 3, 20)));
  EXPECT_EQ(+Material(0).frames, 6);
  // The new entry is sized by the count, 6 * 24 = 144 bytes. Frame 0 is copied, frame 5 is the new
  // picture, and a frame the old entry did not hold, such as 3, must read as zeros.
  EXPECT_EQ(+table().Entry(Material(0).pixelEntry)->bytes, 6u * 24);
  EXPECT_EQ(Frame(0, 0)[0], 10);
  EXPECT_EQ(Frame(0, 5)[0], 20);
  EXPECT_EQ(Frame(0, 3)[0], 0);
}

TEST_F(MaterialEditTest, AThirtyTwoBitPictureResetsTheTextureWithAlpha) {
  materials = {Textured("Wall", 24, 4, 2, 2), CMtl{}};
  Start();
  Post("DATA.MATERIAL.Wall.MAP", Payload().str(Picture("a.bmp", 4, 2, 3, 10)));
  // This picture differs in size and in depth from the frame already there, so it cannot be
  // appended: frames of one material share their width, height and bits per pixel.
  Post("DATA.MATERIAL.Wall.MAP", Payload().str(Picture("alpha.tga", 3, 3, 4, 77)));
  EXPECT_EQ(+Material(0).frames, 1);
  EXPECT_EQ(Material(0).bitsPerPixel, 32);
  EXPECT_EQ(+Material(0).width, 3);
  EXPECT_TRUE(Material(0).flags & mtlflag::alpha);
  // The name of a.bmp has to go with its frame. If it stayed cached, asking for it again would
  // switch to a frame that now shows another picture.
  EXPECT_EQ(scene->frameCaches[0].Count(), 0);
  // Byte 3 is the fourth byte of the first pixel, which the 24-bit texture did not have.
  EXPECT_EQ(Frame(0, 0)[3], 77);
}

TEST_F(MaterialEditTest, TextOnAPaletteTakesTheHighestIndexOfEqualDistance) {
  CMtl m = Textured("Sign", 8, 64, 32);
  std::vector<std::uint8_t> palette(768, 0);
  // Both entries are (200, 0, 0), two steps of red away from the text's colour, while the
  // remaining ones are black and 202 away. The tie between 40 and 41 must go to 41.
  for (int i : {40, 41}) palette[3 * i] = 200;  // two entries at the same distance from (202, 0, 0)
  m.paletteEntry = static_cast<std::int16_t>(builder.AddEntry(palette, kEntryPalette));
  materials = {m, CMtl{}};
  Start();
  // After the text and the font come the size 24, the position 4, 2, the colour 202, 0, 0, then
  // shadow off and keep on.
  Post("DATA.MATERIAL.Sign.TEXT", Payload().str("H").str("").i32(24).i32(4).i32(2).i32(202).i32(0).i32(0).i32(0).i32(1));
  int inked = 0;
  for (int p = 0; p < 64 * 32; ++p) {
    const std::uint8_t v = Frame(0, 0)[p];
    // A pixel is either untouched or has the one matching index. A 40 would mean that the tie was
    // broken the other way, any other value that edges were blended.
    ASSERT_TRUE(v == 0 || v == 41) << "pixel " << p << " = " << int(v);
    inked += v == 41;
  }
  // Only the glyph: an opaque cell would have filled the text's whole box.
  EXPECT_GT(inked, 20);
  EXPECT_LT(inked, 24 * 16);
  EXPECT_EQ(render.Named("UpdateMaterial"), Calls{"UpdateMaterial(2,0)"});
}

// With keep at 0 the old texture is not drawn over but replaced: 8 bits become 24 and the old
// frames give way to one of 32 * 24 * 3 = 2304 bytes.
TEST_F(MaterialEditTest, TextWithKeepZeroMakesOneTwentyFourBitFrameAndDropsShadows) {
  materials = {Textured("Sign", 8, 32, 24, 3), CMtl{}};
  Start();
  // Size 40 at height -6 makes the letter overrun a picture of 24 rows, so the clipping at the
  // bottom edge is tested as well.
  Post("DATA.MATERIAL.Sign.TEXT", Payload().str("I").str("Arial").i32(40).i32(4).i32(-6).i32(255).i32(128).i32(1)
                                      .i32(1).i32(0));
  const CMtl& mat = Material(0);
  EXPECT_EQ(mat.bitsPerPixel, 24);
  EXPECT_EQ(+mat.frames, 1);
  EXPECT_EQ(+table().Entry(mat.pixelEntry)->bytes, 32u * 24 * 3);
  int ink = 0, shade = 0;
  for (int p = 0; p < 32 * 24; ++p) {
    const std::uint8_t* px = Frame(0, 0) + 3 * p;
    if (px[0] == 255 && px[1] == 128 && px[2] == 1) ++ink;
    // (8, 8, 8) is the shadow's colour. It differs from the text's 255, 128, 1 in every channel,
    // so the two counts cannot mix.
    if (px[0] == 8 && px[1] == 8 && px[2] == 8) {
      ++shade;
      if (p >= 23 * 32) {
        // A row has 32 pixels, so p - 33 is one row up and one pixel to the left: the shadow is
        // the text moved by one pixel right and down.
        EXPECT_EQ(Frame(0, 0)[3 * (p - 33)], 255) << "a shadow in the last row falls from the row above";
      }
    }
    if (p >= 23 * 32) {
      EXPECT_NE(px[0], 255) << "the last row holds no text";
    }
  }
  EXPECT_GT(ink, 10);
  EXPECT_GT(shade, 0);
}

TEST_F(MaterialEditTest, TextAndSaveNeedAPixelEntryHoldingEveryFrame) {
  CMtl plain{};
  std::snprintf(plain.name, sizeof plain.name, "Plain");
  plain.bitsPerPixel = 24;
  plain.width = 16;
  plain.height = 16;
  plain.frames = 1;
  plain.pixelEntry = kNoIndex;
  CMtl shortEntry = Textured("Short", 24, 8, 8);
  shortEntry.frames = 2;  // the entry holds one frame only
  materials = {plain, shortEntry, CMtl{}};
  Start();
  // Taken after Start, once the table is built, so that any entry added by a refused message would
  // show as a difference.
  const std::uint16_t count = table().count;
  Post("DATA.MATERIAL.Plain.TEXT", Payload().str("x").str("").i32(8).i32(0).i32(0).i32(1).i32(1).i32(1).i32(0).i32(1));
  Post("DATA.MATERIAL.Short.TEXT", Payload().str("x").str("").i32(8).i32(0).i32(0).i32(1).i32(1).i32(1).i32(0).i32(1));
  // Two frames of 8 x 8 at 24 bits need 384 bytes and the entry has 192. The save is refused
  // before a file is made, so no partial picture is left behind.
  Post("DATA.MATERIAL.Short.SAVE", Payload().str(folder.Path() + "/short.bmp"));
  EXPECT_EQ(table().count, count);
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/short.bmp"));
  EXPECT_TRUE(Traced("IScene: MATERIAL 'Plain' has no pixels for text in frame 0\n")) << Trace();
  EXPECT_TRUE(Traced("IScene: MATERIAL 'Short' has no pixels to save to '")) << Trace();
}

TEST_F(MaterialEditTest, SaveWritesTheNameAsGivenAndTracesAFailure) {
  materials = {Textured("Wall", 24, 4, 2), CMtl{}};
  Start();
  // 24 bytes are the whole 4 x 2 frame. With one value everywhere, the check after loading does
  // not depend on the order of rows or colour channels in the file.
  std::memset(Frame(0, 0), 99, 24);
  const std::string saved = folder.Path() + "/Saved.bmp";
  Post("DATA.MATERIAL.Wall.SAVE", Payload().str(saved));
  CImageBuf back;
  ASSERT_TRUE(back.LoadFromFile(saved.c_str())) << "written under the name as given";
  EXPECT_EQ(back.width, 4);
  EXPECT_EQ(back.pixels[0], 99);
  // The folder "missing" does not exist, so the file cannot be opened for writing.
  const std::string nowhere = folder.Path() + "/missing/x.bmp";
  Post("DATA.MATERIAL.Wall.SAVE", Payload().str(nowhere));
  EXPECT_TRUE(Traced("IScene: can't save MATERIAL 'Wall' to '" + nowhere + "'\n")) << Trace();
}

TEST_F(MaterialEditTest, TransparencyFrameUpdateAndTheAmbientColour) {
  materials = {Textured("Wall", 24, 4, 2), CMtl{}};
  Start();
  Post("DATA.MATERIAL.Wall.TRANSP", Payload().u8(40));
  Post("DATA.MATERIAL.Wall.FRAME", Payload().i32(7));
  Post("DATA.ENVIRONMENT.FOG.COLOR", Payload().u8(1).u8(2).u8(3));
  EXPECT_EQ(Material(0).transparency, 40);
  // The whole list is compared, so a second renderer call from one of the three messages would
  // fail the test. The 7 of FRAME arrives as the second argument, the material's index as the
  // third.
  EXPECT_EQ(render.calls, (Calls{"UpdateMaterial(2,0)", "SetMaterialFrame(2,7,0)", "SetAmbientColor(1,2,3)"}));
  // With the renderer marked invalid, UPDATE must report its failure as the message's status.
  render.valid = 0;
  EXPECT_EQ(Status("DATA.MATERIAL.Wall.UPDATE", Payload().u8(0)), BUS_E_READ);
  Post("DATA.MATERIAL.Nothing.TRANSP", Payload().u8(1));
  EXPECT_TRUE(Traced("IScene: can't find MATERIAL 'Nothing'\n"));
}

}  // namespace
