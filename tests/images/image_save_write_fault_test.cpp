// Saving a picture into a file while the disk fills up, the file-size limit is reached or
// the process is killed: the old file stays as it was or the new one is complete.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/temp_folder.h"
#include "common/write_fault.h"
#include "imaging/image/image_buf.h"
#include "jpeg_tiff_helpers.h"

namespace {

// A picture file's bytes with a TGA file's write time (the extension area's date and time,
// six 16-bit fields) cleared, so two saves of one picture compare equal across a second.
std::string WithoutWriteTime(std::string bytes) {
  constexpr size_t kFooter = 26, kStampInExtension = 367, kStampBytes = 12;
  if (bytes.size() < kFooter || bytes.compare(bytes.size() - kFooter + 8, 16, "TRUEVISION-XFILE") != 0) return bytes;
  const auto* footer = reinterpret_cast<const unsigned char*>(bytes.data() + bytes.size() - kFooter);
  const size_t extension = footer[0] | footer[1] << 8 | footer[2] << 16 | size_t(footer[3]) << 24;
  if (extension + kStampInExtension + kStampBytes <= bytes.size())
    bytes.replace(extension + kStampInExtension, kStampBytes, kStampBytes, '\0');
  return bytes;
}

}  // namespace

TEST(ImageSaveWriteFault, EveryFormatKeepsTheOldFileOrWritesTheWholeNewOne) {
  TempFolder reference("vxq-image-reference-");
  TempFolder folder("vxq-image-save-");
  const Raster colour = TestRaster(200, 150, 3);
  const Raster grey = TestRaster(200, 150, 1);
  for (const char* name : {"picture.bmp", "picture.jpg", "picture.tif", "picture.tga", "picture.gif"}) {
    SCOPED_TRACE(name);
    const bool indexed = std::string(name).ends_with(".gif");
    TestImage image(indexed ? grey : colour);
    const std::string expected_path = reference.Path() + "/" + name;
    ASSERT_EQ(image.image.SaveToFile(expected_path.c_str()), 1);
    const std::string expected = WithoutWriteTime(ReadBytes(expected_path));
    const std::string target = folder.Path() + "/" + name;
    ExpectSaveSurvivesWriteFaults({
        target,
        [&] { WriteBytes(target, "the old picture"); },
        [&] { return image.image.SaveToFile(target.c_str()) == 1; },
        [&](const std::string& bytes) { return WithoutWriteTime(bytes) == expected; },
    });
    std::filesystem::remove(target);
  }
}
