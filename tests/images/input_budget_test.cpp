// Tiny files that claim huge contents. Each is read in a child process whose peak memory
// must stay under 64 MiB plus the pixels the size cap keeps of a real picture of the size
// the file claims; the reader either refuses it with a clear result or loads it capped.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/file_bytes.h"
#include "common/peak_memory.h"
#include "imaging/image/image_buf.h"
#include "imaging/scratch_folder.h"
#include "xnode/xnode.h"

namespace {

const std::string kBombs = std::string(VXQ_IMAGES_TEST_DIR) + "/data/bombs/";
constexpr long long kMiB = 1 << 20;

struct Size {
  int32_t width, height;
};

// The size the cap keeps of a picture of width x height.
Size KeptSize(int32_t width, int32_t height) {
  CImageBuf kept;
  kept.width = width;
  kept.height = height;
  CapImageSize(&kept, 1);
  return {kept.width, kept.height};
}

long long KeptPixelBytes(int32_t width, int32_t height, int32_t bytesPerPixel) {
  const Size kept = KeptSize(width, height);
  return (long long)kept.width * kept.height * bytesPerPixel;
}

// Loads a picture and checks the outcome: refused, or loaded at the capped size.
bool LoadsAsExpected(const std::string& path, bool refused, int32_t width, int32_t height) {
  CImageBuf image;
  const int loaded = image.LoadFromFile(path.c_str());
  if (refused) return loaded == 0 && image.pixels == nullptr;
  const Size kept = KeptSize(width, height);
  return loaded == 1 && image.pixels != nullptr && image.width == kept.width && image.height == kept.height;
}

// 35,000 nested scopes, each with one value: 210 KB of tree text.
std::string DeepTreeText() {
  std::string text;
  for (int i = 0; i < 35000; ++i) text += "a{b=1\n";
  return text;
}

class InputBudget : public ScratchFolder {};

}  // namespace

TEST_F(InputBudget, TinyFilesClaimingHugeContentsStayWithinTheBudget) {
  struct Bomb {
    const char* what;
    std::function<bool()> read;  // true when the reader's outcome is the expected one
    long long keptPixels;        // what the cap lets a real picture of the claimed size keep
  };
  WriteBytes(At("deep.txt"), DeepTreeText());
  const std::vector<Bomb> bombs = {
      {"progressive JPEG of 16000 x 16000, refused before libjpeg takes the coefficients",
       [] { return LoadsAsExpected(kBombs + "progressive_16000.jpg", true, 16000, 16000); },
       KeptPixelBytes(16000, 16000, 3)},
      {"baseline JPEG of 16000 x 16000, shrunk while decoded",
       [] { return LoadsAsExpected(kBombs + "baseline_16000.jpg", false, 16000, 16000); },
       KeptPixelBytes(16000, 16000, 3)},
      {"interlaced GIF of 18000 x 18000, shrunk while decoded",
       [] { return LoadsAsExpected(kBombs + "interlaced_18000.gif", false, 18000, 18000); },
       KeptPixelBytes(18000, 18000, 1)},
      {"tree text 35,000 scopes deep, loaded and saved",
       [&] {
         XNode tree;
         return tree.load(At("deep.txt").c_str()) && tree.save(At("deep_saved.txt").c_str());
       },
       0},
  };
  for (const Bomb& bomb : bombs) {
    const PeakMemory peak = PeakMemoryOf(bomb.read);
    EXPECT_TRUE(peak.completed) << bomb.what << ": the reader crashed";
    EXPECT_TRUE(peak.succeeded) << bomb.what << ": not the expected outcome";
    EXPECT_LT(peak.grownBytes, 64 * kMiB + bomb.keptPixels)
        << bomb.what << ": peak memory grew by " << peak.grownBytes / kMiB << " MiB";
  }
  // The deep tree's text grows with its levels, not their square, and reads back the same.
  const std::string saved = ReadBytes(At("deep_saved.txt"));
  EXPECT_LT(saved.size(), 16u * kMiB);
  XNode original, copy;
  original.parse(DeepTreeText().c_str());
  copy.parse(saved.c_str());
  EXPECT_EQ(std::string(copy.dump()), std::string(original.dump()));
}
