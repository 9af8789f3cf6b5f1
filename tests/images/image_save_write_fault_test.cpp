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
    const std::string expected = ReadBytes(expected_path);
    const std::string target = folder.Path() + "/" + name;
    ExpectSaveSurvivesWriteFaults({
        target,
        [&] { WriteBytes(target, "the old picture"); },
        [&] { return image.image.SaveToFile(target.c_str()) == 1; },
        [&](const std::string& bytes) { return bytes == expected; },
    });
    std::filesystem::remove(target);
  }
}
