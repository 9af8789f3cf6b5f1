// Shared pieces of the authoring tests: a real bus with the FILE stream, the importer, a
// stand-in for the program's MAIN module that takes over the announced tables, and the
// authoring plug-in (from its .dlf, or this test's own linked copy); photos made by
// ImageMagick; and a reader of record files independent of the FILE stream's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authoring/output_settings.h"
#include "authoring/plugin_state.h"
#include "authoring/vxq_main.h"
#include "bus/bus_fixture.h"
#include "imaging/scratch_folder.h"
#include "platform/profile.h"
#include "scene/record_file/file_inp.h"
#include "scene/importer/imp_vxq.h"

// One record of a record file: tag and data.
struct Record {
  std::string tag;
  std::string data;
};

// Reads a record file (u8 tag length, tag, s32 data length, data) on its own.
inline std::vector<Record> ReadRecords(const std::string& bytes) {
  std::vector<Record> out;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t tagLength = static_cast<std::uint8_t>(bytes[at++]);
    if (at + tagLength + 4 > bytes.size()) break;
    Record r{bytes.substr(at, tagLength), {}};
    at += tagLength;
    std::int32_t length = 0;
    std::memcpy(&length, bytes.data() + at, 4);
    at += 4;
    if (length < 0 || at + static_cast<std::size_t>(length) > bytes.size()) break;
    r.data = bytes.substr(at, static_cast<std::size_t>(length));
    at += static_cast<std::size_t>(length);
    out.push_back(std::move(r));
  }
  return out;
}

// The bytes of a payload built value by value, as the bus encodes them.
class Bytes8 {
 public:
  Bytes8& u8(int v) { return raw(static_cast<std::uint8_t>(v)); }
  Bytes8& i16(int v) { return raw(static_cast<std::int16_t>(v)); }
  Bytes8& i32(std::int32_t v) { return raw(v); }
  Bytes8& f32(float v) { return raw(v); }
  Bytes8& str(const std::string& s) {
    u8(static_cast<int>(s.size()));
    text += s;
    return *this;
  }
  template <typename T>
  Bytes8& raw(const T& v) {
    text.append(reinterpret_cast<const char*>(&v), sizeof v);
    return *this;
  }
  std::string text;
};

class AuthoringTest : public BusFixture {
 protected:
  AuthoringTest() : folder_("vxq-authoring-"), root(folder_.Path()) {
    g_vorlex = VorlexState();
    g_settings = kDefaultSettings;
    bus = std::make_unique<VXQManager>();
    EXPECT_EQ(bus->addStream("FILE", new CFileInp()), 0);
    EXPECT_EQ(bus->addStream("ImpVXQ", CreateImpVXQ()), 0);
    EXPECT_EQ(bus->addStream("PROGRAM", program.get(), "test"), 0);
  }
  ~AuthoringTest() override {
    bus.reset();
    for (CDskTbl* table : tables) CImpVXQ::ReleaseTable(table);
  }

  // The plug-in as the program loads it.
  void LoadPlugin() { ASSERT_EQ(bus->addStream("VORLEX", VXQ_AUTHORING_DLF), 0); }
  // This test's own copy of the plug-in's stream, whose state the test can reach.
  CVXQmain& LinkStream() {
    auto* stream = new CVXQmain();
    EXPECT_EQ(bus->addStream("VORLEX", stream), 0);
    return *stream;
  }

  std::string At(const std::string& name) const { return root + "/" + name; }

  // Posts a message from outside any stream.
  void Post(const std::string& path, const std::string& payload = {}) {
    ASSERT_EQ(bus->writePath(path.c_str()), BUS_OK);
    if (!payload.empty()) bus->write(payload.data(), static_cast<std::uint32_t>(payload.size()));
  }
  // Main-loop passes (cycles, then delivery) until `done` holds; false after `limit`.
  bool RunUntil(const std::function<bool()>& done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      bus->handleCycle();
      bus->handleMessage();
      TakeTables();
      if (done()) return true;
    }
    return false;
  }
  void Deliver() {
    RunUntil([] { return false; }, 200);
  }

  // Payloads of the messages of that path the program's stand-in saw.
  std::vector<std::string> Seen(const std::string& path) const {
    std::vector<std::string> out;
    for (const Received& r : program->received) {
      if (r.path == path) out.emplace_back(r.payload.begin(), r.payload.end());
    }
    return out;
  }
  bool Exited() const { return !Seen("MAIN.EXIT").empty(); }
  // The exit status of ":MAIN.EXIT" (the second i32), or -1.
  std::int32_t ExitStatus() const {
    const auto exits = Seen("MAIN.EXIT");
    if (exits.empty() || exits.back().size() < 8) return -1;
    std::int32_t status;
    std::memcpy(&status, exits.back().data() + 4, 4);
    return status;
  }
  std::string LastStatusText() const {
    const auto texts = Seen("MAIN.SHOW.STATUS");
    return texts.empty() || texts.back().empty() ? std::string() : texts.back().substr(1);
  }

  // The batch chain as a command-line run posts it.
  void PostBatch(const std::string& source, const std::string& output) {
    Post(":MAIN.FILE.HTML", Bytes8().i32(0).text);
    Post(":MAIN.FILE.PANEL", Bytes8().i32(0).text);
    Post(":MAIN.FILE.OUTPUT", Bytes8().str(output).text);
    Post(":MAIN.FILE.LOAD", Bytes8().str(source).text);
  }

  // Photos of ImageMagick: a gradient between two colours, different per index.
  void MakePhoto(const std::string& path, int width, int height, int index) {
    static const char* const kColours[] = {"red", "blue", "green", "yellow", "purple", "orange", "cyan", "gray"};
    const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                                " gradient:" + kColours[index % 8] + "-" + kColours[(index + 3) % 8] + " -quality 95 " +
                                Quote(path);
    std::string output;
    ASSERT_EQ(RunCommand(command, &output), 0) << output;
  }

  CDskTbl* LastTable() const { return tables.empty() ? nullptr : tables.back(); }

  std::unique_ptr<RecordingStream> program = std::make_unique<RecordingStream>();
  std::unique_ptr<VXQManager> bus;
  std::vector<CDskTbl*> tables;  // announced, owned here as the program's document would

 private:
  void TakeTables() {
    for (; taken_ < program->received.size(); ++taken_) {
      const Received& r = program->received[taken_];
      if (r.path != "MAIN.ATTACH" || r.payload.size() != sizeof(CDskTbl*)) continue;
      CDskTbl* table;
      std::memcpy(&table, r.payload.data(), sizeof table);
      tables.push_back(table);
    }
  }

  TempFolder folder_;

 public:
  const std::string root;

 private:
  std::size_t taken_ = 0;
};
