// Archives judged and made by outside tools: Info-ZIP's unzip and zip, and Python's
// zipfile. Our reader agreeing with our writer alone would prove little.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "imaging/data_file.h"
#include "scratch_folder.h"

namespace {

// The build must define the folder macro as a string literal, since it is joined to the file name
// by the preprocessor's literal concatenation.
const std::string kZipfileTool = VXQ_IMAGING_TEST_DIR "/zipfile_tool.py";

// One member as a line of the tool's output describes it. The checksum stays text, so it is
// compared with the eight hex digits that Crc produces.
struct Member {
  int method = -1;
  uint32_t size = 0;
  std::string crc;
  int flags = 0;
};

class OutsideToolsTest : public ScratchFolder {
 protected:
  // The members as Python's zipfile sees them; fails the test when testzip() finds a
  // bad member.
  std::map<std::string, Member> Describe(const std::string& archive) {
    std::string text;
    // EXPECT is used here since the fatal ASSERT macros can only stand in functions that return
    // void. After a failed run the parsing goes on with whatever text arrived.
    EXPECT_EQ(Run("python3 " + Quote(kZipfileTool) + " describe " + Quote(archive), &text), 0)
        << text;
    std::istringstream lines(text);
    std::string line;
    // The verdict of testzip comes first and must be taken off before the member lines are parsed.
    std::getline(lines, line);
    EXPECT_EQ(line, "testzip: None") << text;
    std::map<std::string, Member> members;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string name;
      Member m;
      // Fields end at white space, so this works only for member names without spaces, as the
      // tests here use.
      fields >> name >> m.method >> m.size >> m.crc >> m.flags;
      members[name] = m;
    }
    return members;
  }
  static std::string Crc(const std::string& data) {
    // Eight hex digits and the closing zero.
    char text[9];
    std::snprintf(text, sizeof text, "%08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    return text;
  }
  static std::string ReadEntry(const std::string& path) {
    CDataFile file;
    // A recognizable text instead of a failure here lets the caller's comparison report which
    // archive and entry could not be opened.
    if (!file.Open(path.c_str(), CDataFile::kModeRead)) return "<not opened>";
    return std::string(reinterpret_cast<const char*>(file.GetBuffer()), file.GetSize());
  }
  // The files that the outside tools pack: text, noisy binary data in a folder, and
  // an empty file.
  std::map<std::string, std::string> MakeTree(const std::string& folder) {
    // The set covers long runs, noisy data, nested folders and a member of no bytes at all.
    std::map<std::string, std::string> files = {
        {"main.xql", std::string(3000, 'r') + "records"},
        {"tex/wall.jpg", NoisyBytes(70000, 11)},
        {"tex/deep/bump.tga", NoisyBytes(1000, 12)},
        {"empty.txt", ""},
    };
    for (const auto& [name, data] : files) WriteBytes(folder + "/" + name, data);
    return files;
  }
};

TEST_F(OutsideToolsTest, OurArchivesPassUnzipAndPythonZipfile) {
  const std::map<std::string, std::string> entries = {
      {"main.xql", "first version"},
      {"tex/wall.jpg", NoisyBytes(200000, 9)},
      {"empty.txt", ""},
      {"readme", std::string(50000, 'z')},
  };
  // Each pass opens and closes the archive anew, so the first creates it and the later ones append
  // to it.
  for (const auto& [name, data] : entries) {
    CDataFile file;
    ASSERT_NE(file.Open(At("scene.zip/" + name).c_str(), CDataFile::kModeWrite), 0);
    file.Write(data.data(), uint32_t(data.size()));
    ASSERT_EQ(file.Close(), 0) << name;
  }
  {  // replace one entry: the removal's copy must be sound as well
    CDataFile file;
    // The name differs from "main.xql" only in case, so it must replace that entry and take over
    // its place in the expected set under the new spelling.
    ASSERT_NE(file.Open(At("scene.zip/MAIN.xql").c_str(), CDataFile::kModeWrite), 0);
    file.Write("second version", 14);
    ASSERT_EQ(file.Close(), 0);
  }
  std::map<std::string, std::string> expected = entries;
  expected.erase("main.xql");
  expected["MAIN.xql"] = "second version";

  std::string report;
  EXPECT_EQ(Run("unzip -t " + Quote(At("scene.zip")), &report), 0) << report;
  EXPECT_NE(report.find("No errors detected"), std::string::npos) << report;
  const auto members = Describe(At("scene.zip"));
  // The count is still four; a fifth member would mean that the old entry was left behind.
  ASSERT_EQ(members.size(), expected.size());
  for (const auto& [name, data] : expected) {
    ASSERT_TRUE(members.count(name)) << name;
    const Member& m = members.at(name);
    // Method 8 is deflate, expected even for the empty entry.
    EXPECT_EQ(m.method, 8) << name;
    EXPECT_EQ(m.size, data.size()) << name;
    EXPECT_EQ(m.crc, Crc(data)) << name;
  }
  // Unpacked by Info-ZIP, every member is byte for byte what was written.
  ASSERT_EQ(Run("cd " + Quote(root_) + " && unzip -q -d out scene.zip", &report), 0) << report;
  for (const auto& [name, data] : expected) EXPECT_EQ(ReadBytes(At("out/" + name)), data) << name;
}

TEST_F(OutsideToolsTest, ArchivesOfInfoZipAndPythonReadBack) {
  const auto files = MakeTree(At("tree"));
  const std::string tree = Quote(At("tree"));
  // Piping the output through cat leaves the maker unable to seek back and fill in the sizes in
  // the local header, so it must write them after the data. The other makers write straight to a
  // file.
  struct Maker {
    const char* archive;
    std::string command;
    bool descriptors;  // the maker streams: sizes follow the data
  } makers[] = {
      {"zip-deflated.zip", "cd " + tree + " && zip -q -r ../zip-deflated.zip .", false},
      {"zip-stored.zip", "cd " + tree + " && zip -q -0 -r ../zip-stored.zip .", false},
      {"zip-stream.zip", "cd " + tree + " && zip -q -r - . | cat > ../zip-stream.zip", true},
      {"py-deflated.zip", "python3 " + Quote(kZipfileTool) + " make " +
                              Quote(At("py-deflated.zip")) + " " + tree + " deflated", false},
      {"py-stored.zip", "python3 " + Quote(kZipfileTool) + " make " +
                            Quote(At("py-stored.zip")) + " " + tree + " stored", false},
      {"py-stream.zip", "python3 " + Quote(kZipfileTool) + " make - " + tree +
                            " stream | cat > " + Quote(At("py-stream.zip")), true},
  };
  for (const Maker& m : makers) {
    std::string report;
    ASSERT_EQ(Run(m.command, &report), 0) << m.archive << ": " << report;
    const auto members = Describe(At(m.archive));
    bool sawDescriptor = false;
    // Bit 3 of the flags, value 8, says that the checksum and sizes follow the data in a
    // descriptor. Checking it proves that the streamed archives really exercise that layout and
    // the others do not.
    for (const auto& [name, member] : members) sawDescriptor |= (member.flags & 8) != 0;
    EXPECT_EQ(sawDescriptor, m.descriptors) << m.archive;
    // Looks up the known files instead of comparing counts, because zip -r also adds entries for
    // the folders themselves.
    for (const auto& [name, data] : files) {
      ASSERT_TRUE(members.count(name)) << m.archive << " lacks " << name;
      EXPECT_EQ(ReadEntry(At(std::string(m.archive) + "/" + name)), data)
          << m.archive << "/" << name;
    }
  }
}

}  // namespace
