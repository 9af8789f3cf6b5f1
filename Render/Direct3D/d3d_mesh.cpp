/*
 * Splits a mesh's faces into indexed runs and computes what changes in them per frame. The
 * CD3DMesh constructor feeds faces one at a time to a RunBuilder, which merges equal corners and
 * closes a run when the material changes or a size limit is reached. BlendMeshes later writes
 * morphed positions into a separate vertex copy, and ReflectRun writes texture coordinates into
 * that copy or into one of its own, so the base vertices stay unchanged as the source for both.
 * StartMorph and MorphProgress turn clock times into a blend factor, and KeyedMorphAt takes one
 * from a key track.
 */
#include "Render/Direct3D/d3d_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "Render/Direct3D/render_step.h"
#include "Render/Direct3D/scene_matrix.h"
#include "base/trace.h"
#include "platform/heap.h"

namespace {

// Indices run from 0 to 65535, so one more vertex than that would wrap to 0.
constexpr std::uint32_t kMaxRunVertices = 65536;  // u16 indices
// Face records hold texture coordinates in units of 1/65536: 32768 becomes 0.5.
constexpr float kCoordinateScale = 1.0f / 65536.0f;

// A face corner as runs share it: equal vertex, normal and exactly equal u and v.
struct CornerKey {
  std::uint16_t vertex;
  std::uint16_t normal;
  std::uint32_t u, v;  // bits of the coordinates, -0 taken as +0
  bool operator==(const CornerKey&) const = default;
};

// Hashes the same bits that operator== compares, so equal corners always land in the same bucket.
struct CornerKeyHash {
  std::size_t operator()(const CornerKey& k) const {
    std::uint64_t h = (std::uint64_t{k.vertex} << 16 | k.normal) * 0x9E3779B97F4A7C15ull;
    h ^= (std::uint64_t{k.u} << 32 | k.v) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h);
  }
};

// The two zeros are equal as floats but differ in their bits; without this, corners that differ
// only in the sign of zero would not be merged.
std::uint32_t CoordinateBits(float f) { return f == 0.0f ? 0u : std::bit_cast<std::uint32_t>(f); }

struct Vec {
  float x, y, z;
};
Vec Minus(const vector3& a, const vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec Cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Builds one run at a time: the corners it shares and the faces it holds.
class RunBuilder {
 public:
  // The spans are kept, not copied, so the arrays behind them must outlive the builder.
  RunBuilder(std::span<const vector3> positions, std::span<const vector3> normals, bool edges)
      : positions_(positions), normals_(normals), edges_(edges) {}

  // Finish leaves the corner tables filled, so Begin has to run before the first Add of each run;
  // otherwise new faces would get indices into the previous run's vertices.
  void Begin(std::uint16_t material) {
    run_ = MeshRun{};
    run_.material = material;
    keys_.clear();
    index_.clear();
    firstOfVertex_.clear();
    sums_.clear();
    counts_.clear();
  }
  bool Empty() const { return run_.triangleIndices.empty(); }
  std::uint16_t Material() const { return run_.material; }
  std::uint32_t Faces() const { return run_.FaceCount(); }

  // The corners of the face not yet in the run.
  std::uint32_t NewCorners(const face& f) const {
    // Predicts how many vertices Add would create, without changing the run. Corners are also
    // compared within the face: if two of its corners are equal and new, they count once. A corner
    // with a NaN coordinate is never shared and always counts.
    std::uint32_t added = 0;
    CornerKey seen[3];
    for (int c = 0; c < 3; ++c) {
      const CornerKey k = Key(f, c);
      const bool shareable = !std::isnan(f.uv[2 * c]) && !std::isnan(f.uv[2 * c + 1]);
      if (shareable && index_.count(k)) continue;
      if (shareable && std::find(seen, seen + added, k) != seen + added) continue;
      seen[added++] = k;
    }
    return added;
  }
  std::uint32_t Vertices() const { return static_cast<std::uint32_t>(keys_.size()); }

  void Add(const face& f) {
    // Corners are listed in the order a, c, b and drawn in that order.
    std::uint16_t corner[3];
    // The order of these calls sets the vertex numbering: the first face of a run, with three
    // distinct corners, gets a = 0, c = 1, b = 2, and its indices read 0, 1, 2.
    corner[0] = Share(f, 0);
    corner[2] = Share(f, 2);
    corner[1] = Share(f, 1);
    run_.triangleIndices.insert(run_.triangleIndices.end(), {corner[0], corner[2], corner[1]});
    if (edges_) {
      const std::uint16_t a = f.vertex[0], b = f.vertex[1];  // copied out of the packed record
      // Edges use the first corner made for a vertex, whatever its normal or coordinates, so lines
      // meeting at a vertex share an index. The lookup finds an entry because Share has registered
      // each vertex by now.
      run_.edgeIndices.push_back(firstOfVertex_.at(a));
      run_.edgeIndices.push_back(firstOfVertex_.at(b));
    }
    const vector3 &a = positions_[f.vertex[0]], &b = positions_[f.vertex[1]], &c = positions_[f.vertex[2]];
    // This has the direction of (b - a) x (c - a). A face without area has length 0, which makes
    // the normal NaN; that passes into the sums, and Finish turns it into weight 0.
    Vec n = Cross(Minus(b, c), Minus(c, a));
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    n = {n.x / length, n.y / length, n.z / length};
    for (int k = 0; k < 3; ++k) {
      const vector3& vn = normals_[f.normal[k]];
      Vec& sum = sums_[corner[k]];
      // Sums how far the vertex normal departs from the face normals around it: near zero on flat
      // parts, larger where the surface curves.
      sum = {sum.x + vn.x - n.x, sum.y + vn.y - n.y, sum.z + vn.z - n.z};
      ++counts_[corner[k]];
    }
  }

  MeshRun Finish() {
    run_.baseVertices.resize(keys_.size());
    run_.weights.resize(keys_.size());
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      const CornerKey& k = keys_[i];
      const vector3& p = positions_[k.vertex];
      const vector3& n = normals_[k.normal];
      run_.baseVertices[i] = {p.x, p.y, p.z, n.x, n.y, n.z, std::bit_cast<float>(k.u) * kCoordinateScale,
                              std::bit_cast<float>(k.v) * kCoordinateScale};
      const Vec& s = sums_[i];
      // Half of one plus the mean departure: a flat corner gets 0.5, a mean of 0.4 gives 0.7, and
      // 1 or more gives the full weight of 1.
      const float w = (std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z) / static_cast<float>(std::max(counts_[i], 1u)) + 1) * 0.5f;
      run_.weights[i] = std::isnan(w) ? 0.0f : std::clamp(w, 0.0f, 1.0f);
    }
    MeshRun done = std::move(run_);
    // A moved-from vector has no promised contents, so the run is replaced to make Empty true
    // again.
    run_ = MeshRun{};
    return done;
  }

 private:
  static CornerKey Key(const face& f, int c) {
    return {f.vertex[c], f.normal[c], CoordinateBits(f.uv[2 * c]), CoordinateBits(f.uv[2 * c + 1])};
  }

  // Returns the index of an equal corner, or appends a new one. The cast to 16 bits holds because
  // the constructor checks NewCorners against the limit before it adds a face. emplace keeps an
  // existing entry, so firstOfVertex_ holds the earliest corner of each vertex.
  std::uint16_t Share(const face& f, int c) {
    const CornerKey k = Key(f, c);
    const bool shareable = !std::isnan(f.uv[2 * c]) && !std::isnan(f.uv[2 * c + 1]);
    if (shareable) {
      const auto found = index_.find(k);
      if (found != index_.end()) return found->second;
    }
    const auto at = static_cast<std::uint16_t>(keys_.size());
    keys_.push_back(k);
    sums_.push_back({0, 0, 0});
    counts_.push_back(0);
    if (shareable) index_.emplace(k, at);
    firstOfVertex_.emplace(k.vertex, at);
    return at;
  }

  std::span<const vector3> positions_, normals_;
  bool edges_;
  MeshRun run_;
  std::vector<CornerKey> keys_;
  std::unordered_map<CornerKey, std::uint16_t, CornerKeyHash> index_;
  std::unordered_map<std::uint16_t, std::uint16_t> firstOfVertex_;
  std::vector<Vec> sums_;
  std::vector<std::uint32_t> counts_;
};

bool InsideEntries(const face& f, std::size_t positions, std::size_t normals) {
  for (int c = 0; c < 3; ++c) {
    if (f.vertex[c] >= positions || f.normal[c] >= normals) return false;
  }
  return true;
}

}  // namespace

// A limit of 1000 gives 333 - 10 = 323 faces, which need at most 969 vertices even when no corner
// is shared. Limits below 33 give 1.
std::uint32_t MeshFaceLimit(std::uint32_t maxVertexCount, std::uint32_t faceCount) {
  if (maxVertexCount == 0) return std::max(faceCount, 1u);
  const std::uint32_t third = maxVertexCount / 3;
  return third > 10 ? third - 10 : 1;
}

// The record's address is kept, so the record must outlive the mesh. The name is measured against
// its array size because it may fill the array with no terminator. A record lacking faces,
// vertices or normals leaves a mesh without runs.
CD3DMesh::CD3DMesh(const object& o, CDskTbl& table, std::uint32_t maxVertexCount)
    : name(o.name, strnlen(o.name, sizeof o.name)), flags(o.flags), record(&o) {
  if (o.faceCount == 0 || o.vertexCount == 0 || o.normalCount == 0) return;
  const auto faces = table.Records<face>(o.faceEntry);
  const auto positions = table.Records<vector3>(o.vertexEntry);
  const auto normals = table.Records<vector3>(o.normalEntry);
  const std::size_t faceCount = std::min<std::size_t>(o.faceCount, faces.size());
  const std::uint32_t limit = MeshFaceLimit(maxVertexCount, o.faceCount);
  // Wireframe means bit 2 set and bit 1 clear: flags 4 qualifies, 6 does not.
  const bool wireframe = (o.flags & 6) == 4;

  RunBuilder builder(positions, normals, wireframe);
  std::uint32_t leftOut = 0;
  for (std::size_t i = 0; i < faceCount; ++i) {
    const face& f = faces[i];
    if (!InsideEntries(f, positions.size(), normals.size())) {
      ++leftOut;
      continue;
    }
    // Faces keep their record order and are not sorted by material, so materials 1, 1, 2, 1 give
    // three runs. The vertex test comes before Add because a face cannot be taken out of a run
    // again.
    if (!builder.Empty() && (f.material != builder.Material() || builder.Faces() >= limit ||
                             builder.Vertices() + builder.NewCorners(f) > kMaxRunVertices)) {
      runs.push_back(builder.Finish());
    }
    if (builder.Empty()) builder.Begin(f.material);
    builder.Add(f);
  }
  if (!builder.Empty()) runs.push_back(builder.Finish());
  if (leftOut) {
    TraceMessage("Mesh %s: %u faces with an index past the vertices or normals left out\n", name.c_str(), leftOut);
  }
}

const std::vector<MeshVertex>& ReflectRun(MeshRun& run, const D3DMATRIX& wv, const D3DMATRIX& wvp) {
  std::vector<MeshVertex>* drawn = &run.morphVertices;
  if (drawn->empty()) {
    // The copy is made once and then reused, since each draw overwrites all its u and v.
    if (run.reflectedVertices.size() != run.baseVertices.size()) run.reflectedVertices = run.baseVertices;
    drawn = &run.reflectedVertices;
  }
  // The position and the normal through the projection; where that fails the previous
  // vertex's screen position stands.
  float projected[6] = {};
  for (std::size_t i = 0; i < drawn->size(); ++i) {
    MeshVertex& vertex = (*drawn)[i];
    const float pointAndNormal[6] = {vertex.x, vertex.y, vertex.z, vertex.nx, vertex.ny, vertex.nz};
    TransformPointAndNext(projected, pointAndNormal, wvp);
    const float w = i < run.weights.size() ? run.weights[i] : 0.0f;
    // Maps the view-space normal from -1..1 to 0..1, with v turned over: a unit normal pointing
    // right gives ue = 1, one pointing up gives ve = 0.
    const float ue = (vertex.nx * wv._11 + vertex.ny * wv._21 + vertex.nz * wv._31 + 1) * 0.5f;
    const float ve = (1 - (vertex.nx * wv._12 + vertex.ny * wv._22 + vertex.nz * wv._32)) * 0.5f;
    const float us = (projected[0] + 1) * 0.5f;
    const float vs = (projected[1] + 1) * 0.5f;
    // Weight 1 follows the normal alone, weight 0 the screen position alone.
    vertex.u = w * ue + (1 - w) * us;
    vertex.v = w * ve + (1 - w) * vs;
  }
  return *drawn;
}

CD3DResult BlendMeshes(MeshList& meshes, std::uint16_t m, std::uint16_t a, std::uint16_t b, float t) {
  if (m >= meshes.size() || a >= meshes.size() || b >= meshes.size() || !meshes[m] || !meshes[a] || !meshes[b]) {
    return Own("Wrong morph object");
  }
  CD3DMesh& target = *meshes[m];
  const CD3DMesh &from = *meshes[a], &to = *meshes[b];
  if (target.runs.size() != from.runs.size()) return Own(("Bad morph src object" + from.name).c_str());
  if (target.runs.size() != to.runs.size()) return Own(("Bad morph dst object" + to.name).c_str());
  for (std::size_t r = 0; r < target.runs.size(); ++r) {
    const std::size_t n = target.runs[r].baseVertices.size();
    if (from.runs[r].baseVertices.size() != n) return Own(("Bad morph src object" + from.name).c_str());
    if (to.runs[r].baseVertices.size() != n) return Own(("Bad morph dst object" + to.name).c_str());
  }
  // All copies are made before any position is written, so running out of memory cannot leave a
  // half-blended mesh.
  const bool copied = TryAllocating([&] {
    for (MeshRun& run : target.runs) {
      if (run.morphVertices.empty()) run.morphVertices = run.baseVertices;
    }
  });
  if (!copied) return CD3DResult::Caused(kRenderOutOfMemory);
  for (std::size_t r = 0; r < target.runs.size(); ++r) {
    std::vector<MeshVertex>& out = target.runs[r].morphVertices;
    const std::vector<MeshVertex> &va = from.runs[r].baseVertices, &vb = to.runs[r].baseVertices;
    for (std::size_t i = 0; i < out.size(); ++i) {
      // Only positions are blended; normals and coordinates stay those of the target. Both sources
      // are read from base vertices, so the target may also be one of them. t is not clamped.
      out[i].x = (1 - t) * va[i].x + t * vb[i].x;
      out[i].y = (1 - t) * va[i].y + t * vb[i].y;
      out[i].z = (1 - t) * va[i].z + t * vb[i].z;
    }
  }
  return CD3DResult::Caused(0);
}

MorphState StartMorph(std::uint32_t now, float seconds, std::int32_t morphingMesh, std::int32_t sourceMesh) {
  // At most half the clock's range, so that differences from the start stay unambiguous.
  constexpr double kLongest = 0x7FFFFFFF;
  // 1.5 seconds gives 1500 ms. Zero, negative or NaN seconds give 1 ms, and so does a time that
  // rounds to 0, so a morph never has zero length.
  const double ms = seconds > 0 ? std::min(std::round(static_cast<double>(seconds) * 1000.0), kLongest) : 1.0;
  MorphState state;
  state.start = now;
  state.end = now + static_cast<std::uint32_t>(std::max(ms, 1.0));
  state.morphingMesh = morphingMesh;
  state.sourceMesh = sourceMesh;
  return state;
}

float MorphProgress(const MorphState& state, std::uint32_t now) {
  // Unsigned subtraction stays right when the clock wraps: start 0xFFFFFFF0 and end 0x10 last 32
  // ms, and at 0 the elapsed time is 16, so progress is 0.5. A time before the start wraps to a
  // huge value and counts as finished.
  const std::uint32_t elapsed = now - state.start;
  const std::uint32_t duration = state.end - state.start;
  if (duration == 0 || elapsed >= duration) return 1.0f;
  return static_cast<float>(static_cast<double>(elapsed) / duration);
}

KeyedBlend KeyedMorphAt(float frame, std::int16_t frameCount, std::span<const morphkey> keys) {
  const double n = std::abs(static_cast<double>(frameCount));
  double e = 0;
  if (n > 0 && std::isfinite(frame)) {
    // Only the whole part is wrapped, so the fraction survives: over 10 frames, 12.25 becomes 2.25
    // and -0.5 becomes 9.5. An empty timeline or a frame that is not finite stays at 0.
    const double whole = std::floor(static_cast<double>(frame));
    double wrapped = std::fmod(whole, n);
    if (wrapped < 0) wrapped += n;
    e = static_cast<double>(frame) - whole + wrapped;
  }
  const auto g = static_cast<std::size_t>(e);
  const double r = e - static_cast<double>(g);
  const std::size_t count = keys.size();
  KeyedBlend blend;
  const morphkey* pair = &keys[0];
  if (count <= 1) {
    blend.weight = keys[0].weight;
  } else {
    // There is one key per frame. A frame past the last key uses key 0, and the last key blends
    // towards key 0: with four keys, 3.5 lies halfway between keys 3 and 0.
    const std::size_t g0 = g < count ? g : 0;
    const std::size_t g1 = g + 1 < count ? g + 1 : 0;
    pair = &keys[g0];
    // Only the weight is interpolated; the mesh pair stays that of the earlier key. At 2.25,
    // weights 0.2 and 0.6 give 0.3.
    blend.weight = r == 0 ? keys[g0].weight
                          : static_cast<float>((1 - r) * keys[g0].weight + r * keys[g1].weight);
  }
  blend.from = pair->from;
  blend.to = pair->to;
  return blend;
}
