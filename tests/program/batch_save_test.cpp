// What a batch run leaves on disk: the object archive replaces the old one whole, keeps
// its mode, is opened only to be written, never lies inside another archive and leaves
// nothing behind when the run is killed; the series it is made of (letter series,
// wildcards over any names), and an output with dots in its name loaded back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/scratch_folder.h"
#include "program/authoring_plugin_files.h"
#include "program/program_runner.h"
#include "scene/writer/scene_roundtrip_fixture.h"

namespace {

const std::string kSeries = std::string(VXQ_SAMPLES_DIR) + "/turntable_01#36.jpg";
const char kSuccess[] = "is stitched successfully!";
const char kStrace[] = "/usr/bin/strace";

std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The records of a record file by their full bus paths, as a replay walks them: a record
// without data enters its tag's contexts, a tag of n dots leaves n of them.
std::map<std::string, std::string> RecordsByPath(const std::string& bytes) {
  std::map<std::string, std::string> records;
  std::vector<std::string> context;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t tagLength = static_cast<std::uint8_t>(bytes[at++]);
    if (at + tagLength + 4 > bytes.size()) break;
    const std::string tag = bytes.substr(at, tagLength);
    at += tagLength;
    std::int32_t length = 0;
    std::memcpy(&length, bytes.data() + at, 4);
    at += 4;
    if (length < 0 || at + static_cast<std::size_t>(length) > bytes.size()) break;
    const std::string data = bytes.substr(at, static_cast<std::size_t>(length));
    at += static_cast<std::size_t>(length);
    if (tag.find_first_not_of('.') == std::string::npos) {
      context.resize(context.size() - std::min(context.size(), tag.size()));
      continue;
    }
    std::string path;
    for (const std::string& c : context) path += c + ".";
    if (length > 0) {
      records[path + tag] = data;
      continue;
    }
    std::istringstream components(tag);
    for (std::string c; std::getline(components, c, '.');) context.push_back(c);
  }
  return records;
}

std::int32_t Int32(const std::string& data) {
  std::int32_t value = 0;
  if (data.size() >= 4) std::memcpy(&value, data.data(), 4);
  return value;
}

// The text of a bus string (u8 length, bytes) at the start of `data`.
std::string Text(const std::string& data) {
  if (data.empty()) return {};
  return data.substr(1, std::min<std::size_t>(static_cast<std::uint8_t>(data[0]), data.size() - 1));
}

class BatchSaveTest : public testing::Test {
 protected:
  BatchSaveTest() : folder(AuthoringPluginFiles(), ReadBytes(VXQ_SETTINGS_FILE)) {
    WriteBytes(folder.ProfileFile(), "[Settings]\nAutoBlend=0\nAutoContrast=0\n");
  }

  void ExpectDone(const ProgramRun& run) {
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find(kSuccess), std::string::npos) << run.out;
  }

  // A 160 x 120 photo of one colour in the work folder's photos/.
  std::string Photo(const std::string& name, const std::string& colour) {
    std::filesystem::create_directories(folder.Work() + "photos");
    const std::string path = folder.Work() + "photos/" + name;
    std::string out;
    EXPECT_EQ(RunCommand("convert -size 160x120 xc:" + colour + " " + Quote(path), &out), 0) << out;
    return path;
  }

  std::string Member(const std::string& archive, const std::string& member) {
    std::string out;
    RunCommand("unzip -p " + Quote(archive) + " " + Quote(member) + " 2>/dev/null", &out);
    return out;
  }

  // The frames of the archive's strip, each as the colours it is made of: "r", "g", "b"
  // for the channels above half, in frame order.
  std::vector<std::string> FrameColours(const std::string& archive) {
    const std::map<std::string, std::string> records = RecordsByPath(Member(archive, "main.xql"));
    const std::string material = Text(records.count("INFO.MATERIAL") ? records.at("INFO.MATERIAL").substr(2) : "");
    const auto frames = records.find("MATERIAL." + material + ".FRAMES");
    const auto map = records.find("MATERIAL." + material + ".MAPNAME");
    if (frames == records.end() || map == records.end()) {
      ADD_FAILURE() << "no strip material in " << archive;
      return {};
    }
    const std::string strip = folder.Work() + "strip.jpg";
    WriteBytes(strip, Member(archive, Text(map->second)));
    std::string out;
    RunCommand("identify -format '%w %h' " + Quote(strip), &out);
    int width = 0, height = 0;
    std::istringstream(out) >> width >> height;
    const int count = Int32(frames->second);
    std::vector<std::string> colours;
    for (int i = 0; count > 0 && i < count; ++i) {
      RunCommand("convert " + Quote(strip) + " -crop " + std::to_string(width) + "x" + std::to_string(height / count) +
                     "+0+" + std::to_string(i * (height / count)) +
                     " +repage -resize '1x1!' -format '%[fx:r>0.5?1:0] %[fx:g>0.5?1:0] %[fx:b>0.5?1:0]' info:",
                 &out);
      int r = 0, g = 0, b = 0;
      std::istringstream(out) >> r >> g >> b;
      colours.push_back(std::string(r ? "r" : "") + (g ? "g" : "") + (b ? "b" : ""));
    }
    return colours;
  }

  // The program run under strace with `options`; the trace written to trace.txt.
  ProgramRun Traced(const std::vector<std::string>& options, const std::vector<std::string>& args) {
    folder.launcher = {kStrace, "-f", "-qq", "-o", folder.Tmp() + "trace.txt"};
    folder.launcher.insert(folder.launcher.end(), options.begin(), options.end());
    const ProgramRun run = folder.Run(args);
    folder.launcher.clear();
    return run;
  }
  std::vector<std::string> TraceLines() { return Lines(ReadBytes(folder.Tmp() + "trace.txt")); }

  class ProgramFolder folder;  // "class": the platform's ProgramFolder() hides the name
};

TEST_F(BatchSaveTest, AReplacedArchiveKeepsItsModeAndIsOpenedNoMoreThanToWriteAndCheckIt) {
  ExpectDone(folder.Run({"-o", "obj.vxq", kSeries}));
  const std::string archive = folder.Work() + "obj.vxq";
  ASSERT_EQ(chmod(archive.c_str(), 0640), 0);

  ExpectDone(Traced({"-e", "trace=open,openat"}, {"-o", "obj.vxq", kSeries}));
  struct stat info {};
  ASSERT_EQ(stat(archive.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(folder.Work()), std::vector<std::string>{"obj.vxq"});
  std::string out;
  EXPECT_EQ(RunCommand("unzip -t " + Quote(archive), &out), 0) << out;

  // Opens of the archive: by its name (or a name made from it), or as a file without a
  // name in its folder.
  std::vector<std::string> opens;
  for (const std::string& line : TraceLines()) {
    const bool named = line.find("obj.vxq") != std::string::npos;
    const bool unnamed = line.find("O_TMPFILE") != std::string::npos && line.find(folder.Work()) != std::string::npos;
    if (named || unnamed) opens.push_back(line);
  }
  EXPECT_GE(opens.size(), 1u);
  EXPECT_LE(opens.size(), 2u) << testing::PrintToString(opens);
}

TEST_F(BatchSaveTest, AKillWhileTheArchiveIsMadeLeavesTheOldOneAndNothingBesideIt) {
  // Every file of the save gets its name by a link (the settings' files too): the run is
  // killed right before each link of a file of the work or temporary folder. The links
  // are counted in a run like the killed ones: with the settings of an earlier run.
  ExpectDone(folder.Run({"-o", "obj.vxq", kSeries}));
  ExpectDone(Traced({"-e", "trace=linkat"}, {"-o", "obj.vxq", kSeries}));
  const std::string archive = folder.Work() + "obj.vxq";
  const std::string old = ReadBytes(archive);
  std::map<std::string, int> perProcess;
  std::vector<std::string> kills;
  for (const std::string& line : TraceLines()) {
    if (line.find("linkat(") == std::string::npos) continue;
    const int n = ++perProcess[line.substr(0, line.find(' '))];
    if (line.find(folder.Work()) != std::string::npos || line.find(folder.Tmp()) != std::string::npos) {
      kills.push_back(std::to_string(n));
    }
  }
  ASSERT_FALSE(kills.empty());
  for (const std::string& when : kills) {
    const ProgramRun run = Traced({"-e", "trace=linkat", "-e", "inject=linkat:signal=KILL:when=" + when},
                                  {"-o", "obj.vxq", kSeries});
    EXPECT_EQ(run.out.find(kSuccess), std::string::npos) << "killed at link " << when;
    EXPECT_EQ(Listing(folder.Work()), std::vector<std::string>{"obj.vxq"}) << "killed at link " << when;
    EXPECT_TRUE(ReadBytes(archive) == old) << "killed at link " << when;
  }

  // The private work folders the killed runs left in the temporary folder are cleared by
  // a later run once they are a day old.
  std::string out;
  ASSERT_EQ(RunCommand("touch -c -d '2 days ago' " + Quote(folder.Tmp()) + "VXQVorlex-*", &out), 0) << out;
  ExpectDone(folder.Run({"-o", "obj.vxq", kSeries}));
  for (const std::string& name : Listing(folder.Tmp())) EXPECT_EQ(name.rfind("VXQVorlex-", 0), std::string::npos) << name;
}

TEST_F(BatchSaveTest, AnOutputInsideAnArchiveIsRefusedAndTheArchiveStaysAsItWas) {
  ExpectDone(folder.Run({"-o", "old.vxq", kSeries}));
  const std::string archive = folder.Work() + "old.vxq";
  const std::string old = ReadBytes(archive);
  for (int run = 0; run < 2; ++run) {
    const ProgramRun failed = folder.Run({"-o", "old.vxq/inner.vxq", kSeries});
    EXPECT_EQ(failed.status, 1) << failed.out << failed.err;
    EXPECT_EQ(failed.out.find(kSuccess), std::string::npos) << failed.out;
    EXPECT_TRUE(ReadBytes(archive) == old);
    EXPECT_EQ(Listing(folder.Work()), std::vector<std::string>{"old.vxq"});
  }
}

TEST_F(BatchSaveTest, ALetterSeriesTakesOnePicturePerStep) {
  Photo("obj.jpg", "red");
  Photo("obk.jpg", "lime");
  Photo("obl.jpg", "blue");
  Photo("obm.jpg", "yellow");
  ExpectDone(folder.Run({"-o", "letters.vxq", folder.Work() + "photos/obj#4.jpg"}));
  EXPECT_EQ(FrameColours(folder.Work() + "letters.vxq"), (std::vector<std::string>{"r", "g", "b", "rg"}));
}

TEST_F(BatchSaveTest, AWildcardTakesNamesWithEqualsSignsAsPictures) {
  // Named like list options: each is a frame, and none turns the frames.
  Photo("k=1.jpg", "red");
  Photo("z.jpg", "lime");
  Photo("rotate=90.jpg", "blue");
  Photo("reverse=1.jpg", "yellow");
  ExpectDone(folder.Run({"-o", "named.vxq", folder.Work() + "photos/*.jpg"}));
  std::vector<std::string> colours = FrameColours(folder.Work() + "named.vxq");
  std::sort(colours.begin(), colours.end());
  EXPECT_EQ(colours, (std::vector<std::string>{"b", "g", "r", "rg"}));
  // Unturned, the 4:3 photos give frames wider than high.
  const std::string strip = folder.Work() + "strip.jpg";
  std::string out;
  RunCommand("identify -format '%w %h' " + Quote(strip), &out);
  int width = 0, height = 0;
  std::istringstream(out) >> width >> height;
  EXPECT_GT(width, height / 4) << out;
}

// An archive the program wrote, loaded back through FILE and the importer.
class SavedArchiveLoadTest : public SceneRoundTrip {
 protected:
  SavedArchiveLoadTest()
      : program(AuthoringPluginFiles(), ReadBytes(VXQ_SETTINGS_FILE)) {}

  class ProgramFolder program;
};

TEST_F(SavedArchiveLoadTest, AnOutputNameWithDotsLoadsBackWithItsFramesAndMaterial) {
  const ProgramRun run = program.Run({"-o", "car.v2.vxq", kSeries});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const CDskTbl* table = Load(program.Work() + "car.v2.vxq");
  ASSERT_NE(table, nullptr);
  const auto materials = table->Records<CMtl>(table->materialEntry);
  ASSERT_FALSE(materials.empty());
  EXPECT_EQ(FixedText(materials[0].name), "car_v2");
  const int frames = materials[0].frames;  // a field of a packed record, read by value
  EXPECT_EQ(frames, 36);
  EXPECT_TRUE(materials[0].flags & mtlflag::textured);
  std::vector<std::string> nodes;
  for (const node& n : table->Records<node>(table->nodeEntry)) nodes.emplace_back(FixedText(n.name));
  EXPECT_EQ(nodes, (std::vector<std::string>{"Camera", "Vorlex"}));
}

}  // namespace
