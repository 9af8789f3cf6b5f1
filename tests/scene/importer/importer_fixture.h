// Shared pieces of the importer tests: a real bus with the importer registered as
// "ImpVXQ" and a stream standing in for MAIN and FILE that collects what it announces.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bus/bus_fixture.h"
#include "common/payload.h"
#include "scene/importer/imp_vxq.h"
#include "scene/table/view_layouts.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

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
