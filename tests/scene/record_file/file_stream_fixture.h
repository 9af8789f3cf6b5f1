// Shared pieces of the FILE stream tests: a real bus with the stream registered as
// "FILE" (with a fake host standing in for the program's windows and document), a
// stream that records every delivered message, and builders of record files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bus/bus_fixture.h"
#include "platform/profile.h"
#include "scene/record_file/file_inp.h"

// The program's side, as the stream sees it: counts status windows that are open and
// keeps a recent-file list in the profile as the program does.
class FakeHost : public IFileInpHost {
 public:
  class Window : public IFileStatusWindow {
   public:
    explicit Window(int& open) : open_(open) { ++open_; }
    ~Window() override { --open_; }

   private:
    int& open_;
  };

  std::unique_ptr<IFileStatusWindow> OpenStatusWindow(const std::string& text) override {
    statusTexts.push_back(text);
    return std::make_unique<Window>(openWindows);
  }
  void ClearSceneTree() override { ++treeClears; }
  void RegisterRecentFile(const std::string& file) override {
    docPathName = file;
    std::erase(recent, file);
    recent.insert(recent.begin(), file);
    if (recent.size() > 9) recent.resize(9);
    for (std::size_t i = 0; i < recent.size(); ++i) {
      ProfileWriteString("Recent File List", "File" + std::to_string(i + 1), recent[i]);
    }
  }

  std::vector<std::string> statusTexts;
  int openWindows = 0;
  int treeClears = 0;
  std::string docPathName;
  std::vector<std::string> recent;
};

// Record files written byte by byte, independently of the stream's own writer.
class RecordBytes {
 public:
  RecordBytes& record(const std::string& tag, const std::vector<std::uint8_t>& data = {}) {
    return header(tag, static_cast<std::int32_t>(data.size())).raw(data);
  }
  RecordBytes& header(const std::string& tag, std::int32_t length) {
    bytes.push_back(static_cast<std::uint8_t>(tag.size()));
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    const auto value = static_cast<std::uint32_t>(length);
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    return *this;
  }
  RecordBytes& raw(const std::vector<std::uint8_t>& data) {
    bytes.insert(bytes.end(), data.begin(), data.end());
    return *this;
  }

  std::vector<std::uint8_t> bytes;
};

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FileStreamFixture : public BusFixture {
 protected:
  explicit FileStreamFixture(std::int32_t ringBytes = VXQManager::kRingBytes)
      : bus(std::make_unique<VXQManager>(ringBytes)) {
    EXPECT_EQ(bus->addStream("PROBE", probe.get(), "test"), 0);
    fileInp = new CFileInp(&host);
    EXPECT_EQ(bus->addStream("FILE", fileInp), 0);
  }
  ~FileStreamFixture() override {
    bus.reset();
    probe.reset();
  }

  std::string scratch(const std::string& name) const { return home.Root() + "/" + name; }

  // Posts a FILE command with string arguments from outside any stream.
  void command(const std::string& path, std::initializer_list<std::string> args = {}) {
    ASSERT_EQ(bus->writePath(path.c_str()), BUS_OK);
    for (const std::string& arg : args) bus->putString(arg.c_str());
  }
  void deliver() { bus->handleMessage(); }
  // One pass of the main loop: the streams' cycles, then delivery.
  void cycle() {
    bus->handleCycle();
    bus->handleMessage();
  }
  // Cycles until the load has posted its end (at most `limit` cycles); the cycles used.
  int cycleToEnd(int limit = 1000) {
    for (int used = 1; used <= limit; ++used) {
      cycle();
      if (finished()) return used;
    }
    return -1;
  }
  bool finished() const {
    for (const Received& r : probe->received) {
      if (r.path == "DATA.CFG" && r.payload == StringPayload("FINISH")) return true;
    }
    return false;
  }
  // Paths the probe saw, from message `from` on.
  std::vector<std::string> pathsFrom(std::size_t from = 0) const {
    const std::vector<std::string> all = probe->paths();
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
  }

  FakeHost host;
  std::unique_ptr<RecordingStream> probe = std::make_unique<RecordingStream>();
  std::unique_ptr<VXQManager> bus;
  CFileInp* fileInp = nullptr;  // owned by the bus
};
