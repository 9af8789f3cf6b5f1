// Archive reading and writing through CDataFile against zlib's own raw inflate and
// deflate of the same bytes in the same run, and piecewise memory writes (which must
// stay linear in the length written).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/data_file.h"

namespace {

constexpr int kReadMembers = 128;           // 128 members of 1 MB: an archive of ~100 MB
constexpr size_t kReadMemberSize = 1 << 20;
constexpr int kWriteMembers = 120;
constexpr size_t kWriteMemberSize = 64 << 10;

// Seeded bytes that deflate to about three quarters of their size.
std::string Payload(size_t n, uint32_t seed) {
  std::string bytes(n, '\0');
  uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = char(x & 0x3F);
  }
  return bytes;
}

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

void RawInflate(const std::string& packed, std::string& out) {
  z_stream z{};
  inflateInit2(&z, -MAX_WBITS);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = uInt(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  inflate(&z, Z_FINISH);
  inflateEnd(&z);
}

std::string Folder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/vxq-zip-bench-XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  return folder;
}

std::string MemberName(int i) { return "member" + std::to_string(i) + ".bin"; }

// The large archive, written once per run.
const std::string& ReadArchive() {
  static const std::string archive = [] {
    const std::string path = Folder() + "/large.zip";
    for (int i = 0; i < kReadMembers; ++i) {
      const std::string data = Payload(kReadMemberSize, uint32_t(i));
      CDataFile file;
      file.Open((path + "/" + MemberName(i)).c_str(), CDataFile::kModeWrite);
      file.Write(data.data(), uint32_t(data.size()));
      file.Close();
    }
    return path;
  }();
  return archive;
}

void BM_ReadArchiveMembers(benchmark::State& state) {
  const std::string& archive = ReadArchive();
  for (auto _ : state) {
    for (int i = 0; i < kReadMembers; ++i) {
      CDataFile file;
      file.Open((archive + "/" + MemberName(i)).c_str(), CDataFile::kModeRead);
      benchmark::DoNotOptimize(file.GetBuffer());
    }
  }
  state.SetBytesProcessed(state.iterations() * kReadMembers * int64_t(kReadMemberSize));
}
BENCHMARK(BM_ReadArchiveMembers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadReferenceZlibInflate(benchmark::State& state) {
  std::vector<std::string> packed;
  for (int i = 0; i < kReadMembers; ++i) packed.push_back(RawDeflate(Payload(kReadMemberSize, uint32_t(i))));
  std::string out(kReadMemberSize, '\0');
  for (auto _ : state) {
    for (const auto& p : packed) RawInflate(p, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kReadMembers * int64_t(kReadMemberSize));
}
BENCHMARK(BM_ReadReferenceZlibInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

std::vector<std::string> WritePayloads() {
  std::vector<std::string> payloads;
  for (int i = 0; i < kWriteMembers; ++i) payloads.push_back(Payload(kWriteMemberSize, uint32_t(1000 + i)));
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
  const std::string piece = Payload(4096, 77);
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
  std::filesystem::remove_all(Folder());
  return 0;
}
