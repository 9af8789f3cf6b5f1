// Archive reading and writing through CDataFile against the floor of the same work in
// the same run, and piecewise memory writes (which must stay linear in the length
// written). Reading every member of a 128 MB archive is measured beside reading each
// member's stored bytes from the file, inflating them with zlib and checking their
// CRC-32: the counter read_vs_reference is the ratio of the two times, page_faults the
// page faults of the archive path per iteration. Both are timed in thread CPU time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/noisy_bytes.h"
#include "common/temp_folder.h"
#include "imaging/data_file.h"
#include "imaging/zip_reader.h"
#include "imaging/zip_writer.h"

namespace {

constexpr int kReadMembers = 128;           // 128 members of 1 MB: an archive of ~100 MB
constexpr size_t kReadMemberSize = 1 << 20;
constexpr int kWriteMembers = 120;
constexpr size_t kWriteMemberSize = 64 << 10;

std::string RawDeflate(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, uLong(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The archives' private folder, removed when the run ends.
std::string Folder() {
  static const TempFolder folder("vxq-zip-bench-");
  return folder.Path();
}

std::string MemberName(int i) { return "member" + std::to_string(i) + ".bin"; }

// The large archive, written once per run in one pass.
const std::string& ReadArchive() {
  static const std::string archive = [] {
    const std::string path = Folder() + "/large.zip";
    FILE* out = std::fopen(path.c_str(), "wb");
    ZipWriter writer(out, 0, 0);
    for (int i = 0; i < kReadMembers; ++i) {
      const std::string data = NoisyBytes(kReadMemberSize, uint32_t(i));
      writer.StartEntry(MemberName(i), 0, 0x21, 6);
      writer.WriteEntry(data.data(), uint32_t(data.size()));
      writer.FinishEntry();
    }
    writer.WriteDirectory({});
    std::fclose(out);
    return path;
  }();
  return archive;
}

// Where each member's stored bytes lie in the archive, and its CRC-32.
struct StoredMember {
  off_t at;
  uint32_t packed;
  uint32_t size;
  uint32_t crc;
};

std::vector<StoredMember> StoredMembers(const std::string& archive) {
  std::vector<StoredMember> members;
  FILE* in = std::fopen(archive.c_str(), "rb");
  ZipReader reader;
  reader.Open(in);
  for (const auto& e : reader.Entries()) {
    uint8_t raw[zipfmt::LocalHeader::kSize];
    std::fseek(in, long(e.header.localOffset), SEEK_SET);
    std::fread(raw, 1, sizeof raw, in);
    zipfmt::LocalHeader local;
    zipfmt::Decode(raw, local);
    members.push_back({off_t(e.header.localOffset + sizeof raw + local.nameLength + local.extraLength),
                       e.header.compressedSize, e.header.uncompressedSize, e.header.crc});
  }
  std::fclose(in);
  return members;
}

// CPU time of this thread: the ratio stays fair when other work shares the machine.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// The floor: the stored bytes read from the file, inflated and checked, one member
// after another. Returns false when a member does not check.
bool ReadReference(int fd, const std::vector<StoredMember>& members, std::vector<uint8_t>& packed,
                   std::vector<uint8_t>& out) {
  for (const StoredMember& m : members) {
    packed.resize(m.packed);
    out.resize(m.size);
    if (pread(fd, packed.data(), m.packed, m.at) != ssize_t(m.packed)) return false;
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    z.next_in = packed.data();
    z.avail_in = m.packed;
    z.next_out = out.data();
    z.avail_out = m.size;
    const int rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (rc != Z_STREAM_END || crc32(0, out.data(), m.size) != m.crc) return false;
    benchmark::DoNotOptimize(out.data());
  }
  return true;
}

void BM_ReadArchiveMembers(benchmark::State& state) {
  const std::string& archive = ReadArchive();
  const std::vector<StoredMember> members = StoredMembers(archive);
  const int fd = open(archive.c_str(), O_RDONLY);
  std::vector<uint8_t> packed;
  std::vector<uint8_t> out;
  double archiveSeconds = 0;
  double referenceSeconds = 0;
  long faults = 0;
  bool ok = true;
  for (auto _ : state) {
    const long faultsBefore = PageFaults();
    const double start = ThreadSeconds();
    for (int i = 0; i < kReadMembers; ++i) {
      CDataFile file;
      ok = file.Open((archive + "/" + MemberName(i)).c_str(), CDataFile::kModeRead) && ok;
      benchmark::DoNotOptimize(file.GetBuffer());
    }
    const double middle = ThreadSeconds();
    faults += PageFaults() - faultsBefore;
    ok = ReadReference(fd, members, packed, out) && ok;
    archiveSeconds += middle - start;
    referenceSeconds += ThreadSeconds() - middle;
  }
  close(fd);
  if (!ok) state.SkipWithError("a member did not read");
  state.SetBytesProcessed(state.iterations() * kReadMembers * int64_t(kReadMemberSize));
  state.counters["read_vs_reference"] = referenceSeconds > 0 ? archiveSeconds / referenceSeconds : 0;
  state.counters["page_faults"] = double(faults) / double(state.iterations());
}
BENCHMARK(BM_ReadArchiveMembers)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<std::string> WritePayloads() {
  std::vector<std::string> payloads;
  for (int i = 0; i < kWriteMembers; ++i) payloads.push_back(NoisyBytes(kWriteMemberSize, uint32_t(1000 + i)));
  return payloads;
}

void BM_WriteArchiveMembers(benchmark::State& state) {
  const auto payloads = WritePayloads();
  const std::string archive = Folder() + "/written.zip";
  for (auto _ : state) {
    std::filesystem::remove(archive);
    for (int i = 0; i < kWriteMembers; ++i) {
      CDataFile file;
      file.Open((archive + "/" + MemberName(i)).c_str(), CDataFile::kModeWrite);
      file.Write(payloads[size_t(i)].data(), uint32_t(kWriteMemberSize));
      file.Close();
    }
  }
  state.SetBytesProcessed(state.iterations() * kWriteMembers * int64_t(kWriteMemberSize));
}
BENCHMARK(BM_WriteArchiveMembers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteReferenceZlibDeflate(benchmark::State& state) {
  const auto payloads = WritePayloads();
  for (auto _ : state)
    for (const auto& p : payloads) benchmark::DoNotOptimize(RawDeflate(p));
  state.SetBytesProcessed(state.iterations() * kWriteMembers * int64_t(kWriteMemberSize));
}
BENCHMARK(BM_WriteReferenceZlibDeflate)->Unit(benchmark::kMillisecond)->UseRealTime();

// An entry written in 4 KB pieces into memory: time per byte must not grow with length.
void BM_PiecewiseEntryWrite(benchmark::State& state) {
  const std::string piece = NoisyBytes(4096, 77);
  const int64_t pieces = state.range(0) / 4096;
  for (auto _ : state) {
    CDataFile file("");
    file.Reopen(CDataFile::kModeWrite);
    for (int64_t i = 0; i < pieces; ++i) file.Write(piece.data(), uint32_t(piece.size()));
    benchmark::DoNotOptimize(file.GetBuffer());
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PiecewiseEntryWrite)->RangeMultiplier(4)->Range(1 << 20, 64 << 20)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
