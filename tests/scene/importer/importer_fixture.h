// Shared pieces of the importer tests: a real bus with the importer registered as
// "ImpVXQ" and a stream standing in for MAIN and FILE that collects what it announces,
// plus a builder of record payloads.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bus/bus_fixture.h"
#include "scene/importer/imp_vxq.h"
#include "scene/table/view_layouts.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

// A payload written value by value, little-endian, as the bus encodes them.
class Payload {
 public:
  Payload& u8(int v) { return raw(static_cast<std::uint8_t>(v)); }
  Payload& i16(int v) { return raw(static_cast<std::int16_t>(v)); }
  Payload& i32(std::int64_t v) { return raw(static_cast<std::int32_t>(v)); }
  Payload& f32(float v) { return raw(v); }
  Payload& vec3(float x, float y, float z) { return f32(x).f32(y).f32(z); }
  Payload& str(const std::string& text) {
    u8(static_cast<int>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return *this;
  }
  Payload& names(std::initializer_list<const char*> list) {
    i16(static_cast<int>(list.size()));
    for (const char* name : list) str(name);
    return *this;
  }
  template <typename T>
  Payload& raw(const T& value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
    return *this;
  }

  std::vector<std::uint8_t> bytes;
};

inline Payload Str(const std::string& text) { return Payload().str(text); }

class ImporterFixture : public BusFixture {
 protected:
  ImporterFixture() {
    g_viewItems.clear();
    importer = CreateImpVXQ();
    EXPECT_EQ(bus.addStream("ImpVXQ", importer), 0);
    EXPECT_EQ(bus.addStream("MAIN", &announcements, "test"), 0);
  }
  ~ImporterFixture() override {
    bus.deleteStream("ImpVXQ");
    bus.deleteStream(&announcements);
    g_viewItems.clear();
  }

public:
  // Posts one record from outside any stream: a path relative to the poster's context
  // (entered with ":DATA" and left with dots, as a replayed record file does).
  void post(const char* path, const Payload& payload = {}) {
    ASSERT_EQ(bus.writePath(path), BUS_OK);
    if (!payload.bytes.empty()) {
      ASSERT_EQ(bus.write(payload.bytes.data(), static_cast<std::uint32_t>(payload.bytes.size())), BUS_OK);
    }
  }

 protected:
  void deliver() { EXPECT_EQ(bus.handleMessage(), BUS_E_EMPTY); }

  void start(const char* command = "START") {
    post(":DATA");
    post("CFG", Str(command));
  }
  // FINISH, delivered; returns the table announced by it (owned by the test), or null.
  CDskTbl* finish() {
    post(":DATA.CFG", Str("FINISH"));
    deliver();
    const std::size_t before = tables.size();
    for (std::size_t i = seen_; i < announcements.received.size(); ++i) {
      const Received& r = announcements.received[i];
      if (r.path != "MAIN.ATTACH") continue;
      EXPECT_EQ(r.payload.size(), sizeof(CDskTbl*));
      CDskTbl* table = nullptr;
      std::memcpy(&table, r.payload.data(), sizeof table);
      if (tables.empty() || tables.back().get() != table) tables.emplace_back(table);
    }
    seen_ = announcements.received.size();
    return tables.size() > before ? tables.back().get() : nullptr;
  }

  template <typename T>
  std::span<T> records(CDskTbl* table, std::uint16_t entry) {
    return table->Records<T>(entry);
  }

  VXQManager bus;
  CImpVXQ* importer = nullptr;  // owned by the bus
  // Held apart: a stream's destructor may throw, which a test fixture's may not.
  std::unique_ptr<RecordingStream> announcementsOwner = std::make_unique<RecordingStream>();
  RecordingStream& announcements = *announcementsOwner;
  std::vector<std::unique_ptr<CDskTbl>> tables;  // every table announced, as its owner

 private:
  std::size_t seen_ = 0;
};

// Translation of a matrix.
inline vector3 Translation(const matrix& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
