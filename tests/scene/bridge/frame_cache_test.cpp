// The frame cache of a material's texture: names to frames, compared without case.
#include "scene/bridge/frame_cache.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameCache, AddsLooksUpAndResetsWithoutCase) {
  FrameCache cache;
  EXPECT_EQ(cache.caching, 1);
  EXPECT_EQ(cache.Add("img_0001.jpg"), 0);
  EXPECT_EQ(cache.Add("IMG_0002.JPG"), 1);
  EXPECT_TRUE(cache.Lookup("IMG_0001.JPG"));
  EXPECT_EQ(cache.currentFrame, 0);
  EXPECT_FALSE(cache.Lookup("IMG_0003.JPG"));
  EXPECT_EQ(cache.currentFrame, 0);
  // A name held again takes the number of names held.
  EXPECT_EQ(cache.Add("Img_0001.Jpg"), 2);
  EXPECT_EQ(cache.Count(), 2);
  cache.Assign("IMG_0009.JPG", 7);
  EXPECT_TRUE(cache.Lookup("img_0009.jpg"));
  EXPECT_EQ(cache.currentFrame, 7);
  cache.Reset();
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(cache.currentFrame, 0);
  EXPECT_FALSE(cache.Lookup("IMG_0002.JPG"));
}

}  // namespace
