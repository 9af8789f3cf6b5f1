// Shared pieces of the bus tests: a private program folder with tracing on, a recorder
// for message boxes, and a stream that records what it receives and runs hooks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "common/file_bytes.h"
#include "platform/message_box.h"
#include "platform/scoped_test_home.h"
#include "vxq/bus_status.h"

// One delivered message as a stream saw it.
struct Received {
  std::string path;  // full path, components joined by '.'
  std::int32_t sender;
  std::vector<std::uint8_t> payload;
};

class RecordingStream : public BusStream {
 public:
  explicit RecordingStream(bool* deleted = nullptr) : deleted_(deleted) {}
  ~RecordingStream() override {
    if (deleted_) *deleted_ = true;
  }

  int init(const char* name, HWND) override {
    initName = name;
    return initResult;
  }
  int close() override {
    ++closes;
    return 0;
  }
  int systemMessage(MSG* msg) override { return onSystem ? onSystem(*msg) : 0; }
  int onMessage() override {
    auto& bus = static_cast<VXQManager&>(*manager);
    Received r{manager->path->get(0, MessagePath::kJoinedTail), bus.senderId, {}};
    r.payload.resize(manager->getSize());
    if (!r.payload.empty()) manager->read(r.payload.data(), static_cast<std::uint32_t>(r.payload.size()));
    received.push_back(std::move(r));
    return hook ? hook(*this) : 0;
  }
  int onCycle() override {
    ++cycles;
    return onCycleHook ? onCycleHook(*this) : 0;
  }

  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const Received& r : received) out.push_back(r.path);
    return out;
  }

  int initResult = 0;
  std::string initName;
  int closes = 0;
  int cycles = 0;
  std::vector<Received> received;
  std::function<int(RecordingStream&)> hook;
  std::function<int(RecordingStream&)> onCycleHook;
  std::function<int(MSG&)> onSystem;

 private:
  bool* deleted_;
};

class BusFixture : public testing::Test {
 protected:
  BusFixture() {
    ResetTraceForTesting();
    g_traceLevel = 1;
    previousBoxes_ = SetMessageBoxHandler([this](const MessageBoxRequest& box) {
      boxes.push_back(box);
      return DefaultMessageBoxAnswer(box.flags);
    });
  }
  ~BusFixture() override {
    SetMessageBoxHandler(previousBoxes_);
    ResetTraceForTesting();
  }

  // Everything traced so far in this test.
  std::string trace() const {
    return ReadBytes(home.ProgramFolder() + "trace_VXQTest.txt");
  }

  // Posts a message with a string payload (or none for nullptr) from outside any stream.
  void post(VXQManager& on, const char* path, const char* text = nullptr) {
    ASSERT_EQ(on.writePath(path), BUS_OK);
    if (text) on.putString(text);
  }

  ScopedTestHome home;
  std::vector<MessageBoxRequest> boxes;

 private:
  MessageBoxHandler previousBoxes_;
};

inline std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
  return out;
}

// The payload of a string value as the bus encodes it.
inline std::vector<std::uint8_t> StringPayload(const std::string& text) {
  std::vector<std::uint8_t> out(text.size() + 1);
  out[0] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), out.begin() + 1);
  return out;
}
