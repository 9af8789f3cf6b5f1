// Importing a synthetic scene of 5,000 nodes and 500,000 faces posted as a record file
// replays it, against merely reading the same records off the bus, in the same run; both
// timed in this thread's CPU time. Also counts the page faults of an import.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bus/vxq_manager.h"
#include "common/main_attach.h"
#include "common/payload.h"
#include "common/process_counters.h"
#include "scene/importer/imp_vxq.h"
#include "vxq/bus_status.h"

namespace {

// Written as a 16-bit count in INFO.OBJECT and INFO.NODE, so it can't go above 32,767 without
// changing the payloads.
constexpr int kNodes = 5000;
constexpr int kFacesPerNode = 100;
constexpr int kVerticesPerNode = 60;
// Posting pauses for a delivery when the ring has less room than this.
constexpr std::int32_t kRingReserve = 64 * 1024;

struct Record {
  std::string path;
  std::vector<std::uint8_t> payload;
};

std::string NodeName(int i) { return "node_" + std::to_string(i); }

// The records a record file of the scene holds, relative to ":DATA", in the writer's order.
std::vector<Record> SceneRecords() {
  std::vector<Record> r;
  r.push_back({":DATA", {}});
  r.push_back({"CFG", Payload().str("START").bytes});
  // The count goes first and has to match the number of names appended after it.
  Payload materials;
  materials.raw<std::int16_t>(4);
  for (int m = 0; m < 4; ++m) materials.str("mat" + std::to_string(m));
  r.push_back({"INFO.MATERIAL", materials.bytes});
  r.push_back({"INFO.OBJECT", Payload().raw<std::int16_t>(kNodes).bytes});
  Payload nodes;
  nodes.raw<std::int16_t>(kNodes);
  for (int i = 0; i < kNodes; ++i) nodes.str(NodeName(i));
  r.push_back({"INFO.NODE", nodes.bytes});
  r.push_back({"INFO.TRACK", Payload().raw<std::int16_t>(1).bytes});
  for (int i = 0; i < kNodes; ++i) {
    r.push_back({"NODE." + NodeName(i), {}});
    r.push_back({"TYPE", Payload().str("OBJECT").bytes});
    // Each node names the following one, so node_0 refers to node_1 before that node's own records
    // have been posted; only the last node, node_4999, gets an empty name here.
    r.push_back({"PARENT", Payload().str("").str(i + 1 < kNodes ? NodeName(i + 1) : "").str("").bytes});
    Payload lmat;
    // Ones fall at k = 0, 5 and 10, which is an identity when the twelve values are read as three
    // rows of four.
    for (int k = 0; k < 12; ++k) lmat.raw<float>(k % 5 == 0 ? 1.0f : 0.0f);
    r.push_back({"LMAT", lmat.bytes});
    Payload faces;
    faces.raw<std::int32_t>(kFacesPerNode);
    for (int f = 0; f < kFacesPerNode; ++f) {
      faces.raw<std::uint8_t>(static_cast<std::uint8_t>(f % 4)).raw<std::uint8_t>(7);
      // The offsets 0, 7 and 14 keep the three corners distinct, and the modulo keeps them inside
      // the node's 60 vertices: face 50 gets 50, 57 and 4.
      for (int c = 0; c < 3; ++c) faces.raw<std::int16_t>(static_cast<std::int16_t>((f + c * 7) % kVerticesPerNode));
    }
    r.push_back({"FACE", faces.bytes});
    Payload vertices;
    vertices.raw<std::int32_t>(kVerticesPerNode).raw<float>(0.01f);
    // Values stay within -1000 to 999, so they fit 16 bits; v = 60 gives 2220 % 2000 - 1000 =
    // -780.
    for (int v = 0; v < kVerticesPerNode * 3; ++v) vertices.raw<std::int16_t>(static_cast<std::int16_t>(v * 37 % 2000 - 1000));
    r.push_back({"SVERT", vertices.bytes});
    Payload groups;
    groups.raw<std::int32_t>(kFacesPerNode);
    for (int f = 0; f < kFacesPerNode; ++f) groups.raw<std::uint8_t>(static_cast<std::uint8_t>(1 + f % 3));
    r.push_back({"NORMAL", groups.bytes});
    // Steps back out of the node, so that the next NODE path is again relative to ":DATA".
    r.push_back({"..", {}});
  }
  r.push_back({":DATA", {}});
  r.push_back({"CFG", Payload().str("FINISH").bytes});
  return r;
}

// Reads every payload, as the cheapest stream could.
class ReadingStream : public BusStream {
 public:
  int onMessage() override {
    // The buffer persists between messages, so once it has held the largest payload, resizing it
    // needs no new allocation.
    buffer.resize(static_cast<std::size_t>(manager->getSize()));
    if (!buffer.empty()) manager->read(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    bytes += buffer.size();
    return 0;
  }
  std::vector<std::uint8_t> buffer;
  std::size_t bytes = 0;
};

// Takes over each announced table, as the document does, and releases it.
class TableOwner : public BusStream {
 public:
  int onMessage() override {
    if (!IsMainAttach(*manager->path)) return 0;
    CDskTbl* table = BusGetPointer<CDskTbl>(*manager);
    // Reset for each announcement, so the field holds the count of the last table rather than a
    // sum over iterations, and a null table leaves 0.
    faces = 0;
    if (table) {
      for (const object& o : table->Records<object>(table->objectEntry)) faces += o.faceCount;
    }
    // The faces are counted first because the records lie in the table being released. This runs
    // during Replay, so the release is part of the measured import time.
    CImpVXQ::ReleaseTable(table);
    return 0;
  }
  std::size_t faces = 0;
};

void Replay(VXQManager& bus, const std::vector<Record>& records) {
  for (const Record& r : records) {
    // Room is checked once per record, so the reserve has to cover a whole path and payload.
    // INFO.NODE is the largest: its 5,000 names alone come to 43,890 characters, which matters
    // when kNodes is raised.
    if (bus.freeSpace() < kRingReserve) bus.handleMessage();
    bus.writePath(r.path.c_str());
    if (!r.payload.empty()) bus.write(r.payload.data(), static_cast<std::uint32_t>(r.payload.size()));
  }
  // Draining to empty charges all deliveries to the replay that posted them and leaves nothing
  // behind for the next iteration.
  while (bus.handleMessage() != BUS_E_EMPTY) {
  }
}

double SecondsOf(VXQManager& bus, const std::vector<Record>& records) {
  const double begin = ThreadCpuSeconds();
  Replay(bus, records);
  return ThreadCpuSeconds() - begin;
}

void BM_ImportSceneAgainstReading(benchmark::State& state) {
  const std::vector<Record> records = SceneRecords();
  VXQManager readBus;
  auto* reader = new ReadingStream();
  readBus.addStream("READ", reader);
  VXQManager importBus;
  importBus.addStream("ImpVXQ", CreateImpVXQ());
  auto* owner = new TableOwner();
  importBus.addStream("MAIN", owner);

  double readSeconds = 0;
  double importSeconds = 0;
  long faults = 0;
  for (auto _ : state) {
    readSeconds += SecondsOf(readBus, records);
    // Faults are sampled around the import replay alone, so those of the reading replay don't
    // count.
    const long faultsBefore = PageFaults();
    const double seconds = SecondsOf(importBus, records);
    faults += PageFaults() - faultsBefore;
    importSeconds += seconds;
    // Only the import is reported as the iteration's time; the reading replay shows up just in the
    // counters.
    state.SetIterationTime(seconds);
  }
  if (owner->faces != static_cast<std::size_t>(kNodes) * kFacesPerNode) state.SkipWithError("faces lost in the import");
  state.counters["read_ms"] = benchmark::Counter(readSeconds * 1000 / static_cast<double>(state.iterations()));
  // Both totals cover the same iterations, so their quotient needs no averaging.
  state.counters["import_vs_read"] = importSeconds / readSeconds;
  state.counters["faces"] = static_cast<double>(owner->faces);
  state.counters["page_faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ImportSceneAgainstReading)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
