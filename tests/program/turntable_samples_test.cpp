// The sample series the build makes: 36 pictures 640x480 with a camera's EXIF data, a
// second apart, as outside tools read them.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

// The tests start command-line tools through popen, gather what they print on standard output and
// compare it as text; a pipe that cannot be opened gives an empty string, and exit statuses are
// not looked at.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
    pclose(pipe);
  }
  return text;
}

std::string Sample(int i) {
  char name[64];
  std::snprintf(name, sizeof name, "/turntable_%02d.jpg", i);
  return std::string(VXQ_SAMPLES_DIR) + name;
}

TEST(TurntableSamples, ThirtySixPicturesOfTheSameSize) {
  std::string files;
  for (int i = 1; i <= 36; ++i) files += " '" + Sample(i) + "'";
  // The doubled backslash leaves \n for identify to turn into a line end after each picture.
  const std::string sizes = Output("identify -format '%m %wx%h\\n'" + files);
  std::string expected;
  for (int i = 1; i <= 36; ++i) expected += "JPEG 640x480\n";
  EXPECT_EQ(sizes, expected);
  // The cut keeps the 32 digest digits and drops the file names, so uniq would merge equal
  // pictures into a count of 1.
  EXPECT_NE(Output("md5sum '" + Sample(1) + "' '" + Sample(2) + "' | cut -c1-32 | uniq | wc -l"), "1\n")
      << "the object turns from one picture to the next";
}

TEST(TurntableSamples, CameraDataReadsBackWithExiftool) {
  const std::string tags = " -s3 -Make -Model -ModifyDate -ExposureTime -FNumber -FocalLength ";
  EXPECT_EQ(Output("exiftool" + tags + "'" + Sample(1) + "'"),
            "CORVANE\nTurntable Sample\n2024:05:01 12:00:00\n1/125\n8.0\n35.0 mm\n");
  // Picture i is stamped i - 1 seconds past noon, so 36 reads 12:00:35.
  EXPECT_EQ(Output("exiftool -s3 -ModifyDate '" + Sample(36) + "'"), "2024:05:01 12:00:35\n");
  EXPECT_EQ(Output("exiftool -s3 -ModifyDate '" + Sample(2) + "'"), "2024:05:01 12:00:01\n");
}

}  // namespace
