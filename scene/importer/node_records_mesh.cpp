// Mesh records of the last object taken: vertices, faces (one material each, one for
// all, or a triangle strip), texture coordinates, smoothing and the forced fill mode.
#include <algorithm>
#include <cstddef>
#include <array>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>

#include "base/trace.h"
#include "scene/importer/imp_vxq.h"
#include "scene/importer/vertex_register.h"

namespace {

constexpr std::int64_t kMaxVertices = 0xFFFF;  // vertex indices are u16
constexpr std::int64_t kMaxFaces = 0xFFFF;     // face counts are u16
constexpr std::uint8_t kLinkedFaceFlags = 7;
constexpr float kUvScale = 65535.0f;           // face UVs are held x 65535
constexpr std::uint32_t kMaxMaterialByte = 0xFF;

void RefuseCount(std::int64_t n, std::string_view name, std::string_view property) {
  TraceMessage("CImpVXQ:: bad count %lld in NODE.%s.%s\n", static_cast<long long>(n), std::string(name).c_str(),
               std::string(property).c_str());
}

// Face lists with one material index their vertices with bytes below 256 faces (or strip
// vertices), with u16 from there on.
std::size_t IndexBytes(std::int32_t n) { return n < 256 ? 1 : 2; }

std::uint16_t ReadIndex(PayloadReader& in, std::size_t bytes) { return bytes == 1 ? in.U8() : in.U16(); }

// A face before its corners are read: zero but for its material, flags and the vertex
// normals, which are none until built.
face BlankFace(std::uint8_t material, std::uint8_t faceFlags) {
  face f{};
  f.material = material;
  f.faceFlags = faceFlags;
  f.normal[0] = f.normal[1] = f.normal[2] = kNoIndex;
  return f;
}

// Writes a whole face from an 8-byte face record (material, flags, a, b, c): a blank face
// with the record's corners, flags and material byte + `firstMaterial`. The face is put
// together in registers and stored in wide pieces in the order of its bytes; built in a
// local first, its small fields would be read back as one piece before they reached the
// cache, which stalls on every face.
void WriteFace(face& f, const std::uint8_t* record, std::uint8_t firstMaterial) {
  static_assert(offsetof(face, unusedIndex) == 6 && offsetof(face, faceFlags) == 44 && sizeof(face) == 54);
  std::uint64_t bytes;
  std::memcpy(&bytes, record, sizeof bytes);
  const std::uint8_t material = static_cast<std::uint8_t>(record[0] + firstMaterial);
  // Bytes 0-7: the corners, then the first unused index (0). Bytes 8-15: two unused
  // indices (0) and two vertex normals (none). Bytes 16-23: the last vertex normal (none)
  // and the first UV (0). Bytes 40-47: the last UV and the plane (0), flags, material and
  // the smoothing word's low half (0). Every other byte is 0.
  auto* out = reinterpret_cast<unsigned char*>(&f);
  const auto put = [out](std::size_t at, std::uint64_t piece) { std::memcpy(out + at, &piece, sizeof piece); };
  put(0, bytes >> 16);
  put(8, 0xFFFFFFFF00000000u);
  put(16, 0xFFFFu);
  put(24, 0);
  put(32, 0);
  put(40, std::uint64_t{record[1]} << 32 | std::uint64_t{material} << 40);
  put(sizeof(face) - 8, 0);
}

}  // namespace

void StripFaces(std::span<const std::uint16_t> indices, std::span<face> out) {
  if (indices.size() < 3) return;
  std::uint16_t a = indices[0], b = indices[1], c = indices[2];
  for (std::size_t j = 0; j < out.size() && j + 2 < indices.size(); ++j) {
    if (j > 0) {
      const std::uint16_t v = indices[j + 2];
      if (j % 2 == 1) {
        std::tie(a, b, c) = std::tuple(c, b, v);
      } else {
        std::tie(a, b, c) = std::tuple(a, c, v);
      }
    }
    out[j].vertex[0] = a;
    out[j].vertex[1] = b;
    out[j].vertex[2] = c;
  }
}

VertexBox BoxAround(std::span<const vector3> vertices) {
  // All three coordinates at once: min(v, lo) takes v only where v < lo and max(v, hi)
  // only where v > hi, as std::min(lo, v) and std::max(hi, v) do, so the box is theirs
  // bit for bit, signed zeros and NaNs included.
  __m128 lo = VertexInRegister(vertices[0]), hi = lo;
  for (const vector3& v : vertices) {
    const __m128 p = VertexInRegister(v);
    lo = _mm_min_ps(p, lo);
    hi = _mm_max_ps(p, hi);
  }
  float low[4], high[4];
  _mm_storeu_ps(low, lo);
  _mm_storeu_ps(high, hi);
  return {{low[0], low[1], low[2]}, {high[0], high[1], high[2]}};
}

std::size_t KeepFacesWithinVertices(std::span<face> faces, std::uint32_t vertexCount) {
  const auto within = [vertexCount](const face& f) {
    return f.vertex[0] < vertexCount && f.vertex[1] < vertexCount && f.vertex[2] < vertexCount;
  };
  if (std::all_of(faces.begin(), faces.end(), within)) return faces.size();
  return static_cast<std::size_t>(std::stable_partition(faces.begin(), faces.end(), within) - faces.begin());
}

MaterialSet SortFacesByMaterial(std::span<face> faces, std::vector<face>& scratch) {
  // One pass finds whether the faces are in order already and the range of their materials.
  bool sorted = true;
  std::uint8_t previous = 0, lowest = 0xFF, highest = 0;
  for (const face& f : faces) {
    const std::uint8_t m = f.material;
    sorted &= m >= previous;
    previous = m;
    lowest = std::min(lowest, m);
    highest = std::max(highest, m);
  }
  MaterialSet named;
  if (sorted) {
    int run = -1;
    for (const face& f : faces) {
      if (f.material == run) continue;
      run = f.material;
      named.Add(f.material);
    }
    return named;
  }
  // A counting sort over the materials in that range: one pass to count, one to place,
  // in order.
  std::array<std::uint32_t, 256> start;
  std::fill(start.begin() + lowest, start.begin() + highest + 1, 0u);
  for (const face& f : faces) ++start[f.material];
  std::uint32_t placed = 0;
  for (std::uint32_t m = lowest; m <= highest; ++m) {
    if (start[m] != 0) named.Add(static_cast<std::uint8_t>(m));
    placed += std::exchange(start[m], placed);
  }
  scratch.assign(faces.begin(), faces.end());
  for (const face& f : scratch) faces[start[f.material]++] = f;
  return named;
}

bool CImpVXQ::MaterialInRange(std::uint8_t materialByte, std::string_view name) const {
  const std::uint32_t index = materialByte + static_cast<std::uint32_t>(load_.ranges.firstMaterial);
  if (index < MaterialCount() && index <= kMaxMaterialByte) return true;
  TraceMessage("CImpVXQ:: material %u out of range (%s)\n", index, std::string(name).c_str());
  return false;
}

std::span<face> CImpVXQ::MakeFaces(object& obj, std::uint32_t n) {
  // Every reader writes each face whole, so the block is not cleared first.
  const std::uint16_t entry = ownTable_->AddUncleared(n, sizeof(face), kEntryFaces);
  if (entry == kNoIndex) return {};
  obj.faceEntry = entry;
  obj.faceCount = static_cast<std::uint16_t>(n);
  return FacesOf(*ownTable_, obj);
}

bool CImpVXQ::HandleMesh(std::string_view name, std::string_view property, PayloadReader& in) {
  static constexpr std::string_view kMeshProperties[] = {"WIRE", "FACE", "FLINK", "STRIP", "VERT",
                                                         "SVERT", "UV", "SUV", "NORMAL", "SMOOTH"};
  if (std::find(std::begin(kMeshProperties), std::end(kMeshProperties), property) == std::end(kMeshProperties)) {
    return false;
  }
  object* obj = ObjectAt(load_.current.object);
  if (!obj) return true;
  if (property == "WIRE") {
    const std::uint8_t fill = in.U8() != 0 ? 2 : 3;
    obj->flags = static_cast<std::uint8_t>((obj->flags & ~objectflag::fillModeMask) | fill << 1);
  } else if (property == "FACE") {
    ReadFaces(*obj, name, in);
  } else if (property == "FLINK") {
    ReadLinkedFaces(*obj, name, in);
  } else if (property == "STRIP") {
    ReadStrip(*obj, name, in);
  } else if (property == "VERT" || property == "SVERT") {
    ReadVertices(*obj, name, property, in);
  } else if (property == "UV" || property == "SUV") {
    ReadTextureCoordinates(*obj, name, property, in);
  } else if (property == "NORMAL") {
    ReadSmoothingGroups(*obj, name, in);
  } else {
    const std::uint8_t word = in.U8();
    for (face& f : FacesOf(*ownTable_, *obj)) f.smoothing = word;
  }
  return true;
}

void CImpVXQ::ReadVertices(object& obj, std::string_view name, std::string_view property, PayloadReader& in) {
  const bool scaled = property == "SVERT";
  const std::int32_t n = in.I32();
  const float scale = scaled ? in.F32() : 1.0f;
  if (n > kMaxVertices || !in.Holds(n, scaled ? 3 * 2 : 3 * 4)) return RefuseCount(n, name, property);
  // Every vertex is written below, so the block is not cleared first.
  const std::uint16_t entry = ownTable_->AddUncleared(static_cast<std::uint32_t>(n), sizeof(vector3), kEntryVertices);
  if (entry == kNoIndex) return;
  // The values are all there (checked above): they are taken straight from the payload's
  // little-endian bytes.
  const std::span<vector3> out = ownTable_->Records<vector3>(entry);
  if (scaled) {
    // The coordinates are one run of floats, each from one i16: a flat loop the compiler
    // turns into vector operations.
    static_assert(sizeof(vector3) == 3 * sizeof(float));
    const std::size_t values = out.size() * 3;
    const std::span<const std::uint8_t> bytes = in.Bytes(values * sizeof(std::int16_t));
    float* const coordinates = reinterpret_cast<float*>(out.data());
    for (std::size_t i = 0; i < values; ++i) {
      std::int16_t value;
      std::memcpy(&value, bytes.data() + i * sizeof value, sizeof value);
      coordinates[i] = static_cast<float>(value) * scale;
    }
  } else if (!out.empty()) {
    std::memcpy(out.data(), in.Bytes(out.size_bytes()).data(), out.size_bytes());
  }
  obj.vertexEntry = entry;
  obj.vertexCount = static_cast<std::uint16_t>(n);
}

void CImpVXQ::ReadFaces(object& obj, std::string_view name, PayloadReader& in) {
  constexpr std::size_t kFaceBytes = 1 + 1 + 3 * 2;  // material, flags, a, b, c
  const std::int32_t n = in.I32();
  if (n > kMaxFaces || !in.Holds(n, kFaceBytes)) return RefuseCount(n, name, "FACE");
  const std::span<const std::uint8_t> records = in.Bytes(static_cast<std::size_t>(n) * kFaceBytes);
  // The highest material byte decides for all.
  std::uint8_t highest = 0;
  for (std::size_t i = 0; i < records.size(); i += kFaceBytes) highest = std::max(highest, records[i]);
  if (!records.empty() && !MaterialInRange(highest, name)) return;
  const std::span<face> faces = MakeFaces(obj, static_cast<std::uint32_t>(n));
  if (faces.empty() && n > 0) return;
  // Each record is whole (checked above): its bytes are taken straight, in the payload's
  // little-endian order, into a blank face.
  const std::uint8_t* record = records.data();
  for (face& f : faces) {
    WriteFace(f, record, load_.ranges.firstMaterial);
    record += kFaceBytes;
  }
}

void CImpVXQ::ReadLinkedFaces(object& obj, std::string_view name, PayloadReader& in) {
  const std::int32_t n = in.I32();
  const std::uint8_t material = in.U8();
  const std::size_t bytes = IndexBytes(n);
  if (n > kMaxFaces || !in.Holds(n, 3 * bytes)) return RefuseCount(n, name, "FLINK");
  if (!MaterialInRange(material, name)) return;
  const std::span<face> faces = MakeFaces(obj, static_cast<std::uint32_t>(n));
  if (faces.empty() && n > 0) return;
  const face blank = BlankFace(static_cast<std::uint8_t>(material + load_.ranges.firstMaterial), kLinkedFaceFlags);
  for (face& f : faces) {
    face made = blank;
    for (std::uint16_t& v : made.vertex) v = ReadIndex(in, bytes);
    f = made;
  }
}

void CImpVXQ::ReadStrip(object& obj, std::string_view name, PayloadReader& in) {
  const std::int32_t n = in.I32();
  const std::uint8_t material = in.U8();
  if (n < 3) {
    TraceMessage("CImpVXQ:: wrong strip number %d (%s)\n", n, std::string(name).c_str());
    return;
  }
  const std::size_t bytes = IndexBytes(n);
  if (n - 2 > kMaxFaces || !in.Holds(n, bytes)) return RefuseCount(n, name, "STRIP");
  if (!MaterialInRange(material, name)) return;
  std::vector<std::uint16_t> indices(static_cast<std::size_t>(n));
  for (std::uint16_t& v : indices) v = ReadIndex(in, bytes);
  const std::span<face> faces = MakeFaces(obj, static_cast<std::uint32_t>(n - 2));
  if (faces.empty()) return;
  std::fill(faces.begin(), faces.end(),
            BlankFace(static_cast<std::uint8_t>(material + load_.ranges.firstMaterial), kLinkedFaceFlags));
  StripFaces(indices, faces);
}

void CImpVXQ::ReadTextureCoordinates(object& obj, std::string_view name, std::string_view property,
                                     PayloadReader& in) {
  const bool scaled = property == "SUV";
  const std::int32_t n = in.I32();
  const float scale = scaled ? in.F32() : 1.0f;
  if (!in.Holds(n, scaled ? 2 * 2 : 2 * 4)) return RefuseCount(n, name, property);
  std::vector<float> uv(2 * static_cast<std::size_t>(n));
  for (float& value : uv) value = scaled ? static_cast<float>(in.I16()) * scale * kUvScale : in.F32() * kUvScale;
  for (face& f : FacesOf(*ownTable_, obj)) {
    for (int corner = 0; corner < 3; ++corner) {
      const std::uint16_t v = f.vertex[corner];
      if (v >= static_cast<std::uint32_t>(n)) continue;
      f.uv[2 * corner] = uv[2 * v];
      f.uv[2 * corner + 1] = uv[2 * v + 1];
    }
  }
}

void CImpVXQ::ReadSmoothingGroups(object& obj, std::string_view name, PayloadReader& in) {
  const std::int32_t n = in.I32();
  if (!in.Holds(n, 1)) return RefuseCount(n, name, "NORMAL");
  const std::span<face> faces = FacesOf(*ownTable_, obj);
  // The group bytes are all there (checked above); those of faces the object lacks are left.
  const std::span<const std::uint8_t> groups = in.Bytes(std::min(faces.size(), static_cast<std::size_t>(n)));
  for (std::size_t j = 0; j < groups.size(); ++j) faces[j].smoothing = SmoothingWord(groups[j]);
}
