// Per-frame evaluation and editing of one scene table: node states, links, key frames,
// timed motions, the camera matrix and the world-matrix and visibility pass.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "scene/table/node_walk.h"
#include "vxq/dsk_table.h"
#include "vxq/scene_records.h"

#pragma pack(push, 1)
// A list of node indices in the global heap (zero-filled); `count` is the number of
// indices allocated.
struct IndexArray {
  std::uint16_t count = 0;
  std::uint16_t* data = nullptr;

  IndexArray() = default;
  ~IndexArray() { Free(); }
  IndexArray(const IndexArray&) = delete;
  IndexArray& operator=(const IndexArray&) = delete;

  // Keeps the data when it already holds n indices, else (re)allocates n zeroed ones.
  // Returns the data, null when n is 0 or memory is short (count is then 0).
  std::uint16_t* Alloc(std::uint16_t n);
  void Free();
  // Sorts the first n indices (at most count) with less(a, b).
  template <typename Less>
  void Sort(std::uint16_t n, Less less);
};
#pragma pack(pop)

// The process-wide values of scene evaluation (user-interface thread only).
extern IndexArray g_depthOrder;    // nodes to draw this frame, in the order found
extern float g_sceneNear;          // nearest extent of the drawn objects, projected units
extern float g_sceneFar;           // farthest extent of the drawn objects
extern float g_currentFrame;       // the wrapped frame used by key evaluation
extern double g_navigateTime;      // last navigation input or motion start, milliseconds
extern matrix g_rootMatrix;        // parent matrix of the last world pass from node 0

// Whether a sphere (centre, radius in the coordinates of M) lies in the view cone of M.
// Only cull mode -1 tests; other modes always pass.
bool SphereInFrustum(int cullMode, const matrix& m, const vector3& centre, float radius);

// The materials named by the faces of one object, one bit per material index (a face
// names its material with a byte).
class MaterialSet {
 public:
  void Add(std::uint8_t material) { bits_[material >> 6] |= std::uint64_t{1} << (material & 63); }
  // Whether every material in the set lies below `count`.
  bool AllBelow(std::size_t count) const {
    for (std::size_t word = 0; word < bits_.size(); ++word) {
      const std::size_t first = word * 64;
      if (count >= first + 64) continue;
      const std::uint64_t above = count <= first ? ~std::uint64_t{0} : ~std::uint64_t{0} << (count - first);
      if (bits_[word] & above) return false;
    }
    return true;
  }
  // Whether test(material) holds for some material in the set, tried in ascending order.
  template <typename Test>
  bool Any(Test test) const {
    for (std::size_t word = 0; word < bits_.size(); ++word) {
      for (std::uint64_t rest = bits_[word]; rest != 0; rest &= rest - 1) {
        if (test(static_cast<std::uint8_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(rest))))) return true;
      }
    }
    return false;
  }

 private:
  std::array<std::uint64_t, 4> bits_{};
};

// A short-lived accessor over one table, made on the stack for each call into the scene.
// It caches the records of the node states, nodes, objects, cameras, lights and
// materials; Refresh must run after any of those entries is re-created.
class SceneRuntime {
 public:
  // Keeps the table, makes the node states when missing, fills the cache.
  explicit SceneRuntime(CDskTbl* table);

  // Adds one zeroed-and-defaulted node state per node when the table has nodes but no
  // node-state entry.
  void EnsureNodeStates();
  void Refresh();

  // Sets each camera's / light's node link to the record; LinkMaterials below.
  void LinkCameras();
  void LinkLights();
  // Fill mode from '*' names, transparency flags of objects, and faces whose material
  // is missing pointed at a "<Default>" material inserted once when first needed.
  // Objects firstKnown onward, one per set in `known`, are taken to name exactly the
  // materials of their set: their faces are read only when a set names a missing one.
  void LinkMaterials(std::span<const MaterialSet> known = {}, std::size_t firstKnown = 0);
  void LinkAll(std::span<const MaterialSet> known = {}, std::size_t firstKnown = 0);

  // Opens n default materials at position `at` (appends when out of range); returns
  // the position used, kNoIndex when the material entry cannot grow.
  std::uint32_t InsertMaterials(std::int32_t at, std::uint32_t n);
  // Inserts "<Default>" before the last (background) material; its index or kNoIndex.
  std::uint32_t InsertDefaultMaterial();

  // Every node's base = its first key matrix, or the identity.
  void ResetTransforms();
  // Wraps the timeline's frame, evaluates keys and hide flags, steps timed motions.
  // Returns nonzero while any node is in motion.
  int UpdateFrame();
  // Sets one node's base and hidden-this-frame bit for g_currentFrame; 0 for a node
  // driven by a track (its subtree is left alone), else 1.
  int EvaluateNodeKeys(std::uint16_t node);
  // Moves a node along its motion to time t (milliseconds) and rebuilds its `local`.
  void MotionStep(std::uint16_t node, std::uint32_t t);
  // Stops the current node's motion where it is and restarts the navigation clock.
  void BeginMotion();
  // Applies one navigation input to the current node as a timed motion; `mode` 0, 1 or
  // 2 orders the input axes; `continuing` 0 lets a still input finish the motion.
  void Navigate(const vector3& rotation, const vector3& move, const vector3& scale, int mode, int continuing);
  // The camera's placement in the world; writes its eye position into the record.
  void GetCameraMatrix(matrix& result, camera& cam);
  // World matrices, visibility and depth keys of the chain beginning at `first` and
  // the subtrees below it. Appends drawn nodes to list.data from position `count` (never
  // past list.count) and leaves `count` at the number listed. `scale` is the projection
  // scale (1, 1 / tan(fov / 2), width-to-height ratio of the viewport).
  void ComputeWorld(std::uint16_t first, const matrix& parent, IndexArray& list, std::uint16_t& count,
                    const vector3& scale);

  // Calls callback(table, node) for `first`; when it returns nonzero the node's children
  // are traversed; unless `single`, the following siblings too.
  template <typename Callback>
  void Traverse(Callback&& callback, std::uint16_t first, bool single);

  // A name that marks an overlay: it begins with '>', or with '<' without ending in '>'.
  static bool IsOverlayNode(const node& n);
  // A node that draws something: a mesh (kinds 1 and 8 with an object) or a terrain.
  static bool IsDrawn(const node& n);
  // Hidden by its own flag or, this frame, by its hide track.
  static bool IsHidden(const node& n, const nodestate& s);

  // Lowest and highest positive depth key of the drawn nodes in a subtree.
  struct KeyRange {
    float lo = 0.0f;
    float hi = 0.0f;
  };
  void CollectKeyRange(std::uint16_t node, KeyRange& range);
  // Maps the positive depth keys of a subtree from (oldLo, oldHi) onto (newLo, newHi).
  void RemapKeys(std::uint16_t node, float newLo, float newHi, float oldLo, float oldHi);

  CDskTbl* Table() const { return table_; }
  // Nodes that have a state: node links at or past this count are treated as absent.
  std::uint16_t WalkableNodes() const { return walkable_; }
  std::span<nodestate> NodeStates() const { return nodeStates_; }
  std::span<node> Nodes() const { return nodes_; }
  std::span<object> Objects() const { return objects_; }
  std::span<camera> Cameras() const { return cameras_; }
  std::span<light> Lights() const { return lights_; }
  std::span<CMtl> Materials() const { return materials_; }

 private:
  bool ValidNode(std::uint16_t index) const { return index < walkable_; }

  CDskTbl* table_;
  std::span<nodestate> nodeStates_;
  std::span<node> nodes_;
  std::span<object> objects_;
  std::span<camera> cameras_;
  std::span<light> lights_;
  std::span<CMtl> materials_;
  std::uint16_t walkable_ = 0;
};

template <typename Less>
void IndexArray::Sort(std::uint16_t n, Less less) {
  if (!data || n == 0) return;
  std::sort(data, data + std::min(n, count), less);
}

template <typename Callback>
void SceneRuntime::Traverse(Callback&& callback, std::uint16_t first, bool single) {
  if (!table_) return;
  // Links come from files: the walk stops at links past the nodes with a state and
  // visits each node once, so a cycle cannot keep it going.
  WalkNodes(nodes_.first(walkable_), first, 0, single,
            [&](std::uint16_t index, node&, int&) { return callback(*table_, index) != 0; });
}
