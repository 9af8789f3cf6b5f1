// The world pass: world matrices of every node under a parent matrix (the view), with
// local motions filtered by locks, lights moved in the viewer's frame, flat shadows,
// name-prefix effects and size limits, and the list of drawn nodes with depth keys.
#include <algorithm>
#include <cmath>

#include "scene/runtime/scene_runtime.h"
#include "scene/runtime/transform_filter.h"
#include "scene/table/node_walk.h"
#include "scene/table/small_stack.h"

namespace {

// Node flag bits 16-24 (position, rotation, scale locks) and bits 2-7 read on a first
// child (scale and rotation not handed down).
constexpr unsigned kLockShift = 16;
constexpr unsigned kInheritShift = 2;
constexpr float kFlatRatio = 0.001f;
constexpr float kSizeFactor = 200.0f;
constexpr float kNoUpperSize = 1000000.0f;
constexpr int kDefaultUpperLevel = 10;

void SetLinear(matrix& m, float x, float y, float z) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = 0.0f;
  m.m[0][0] = x;
  m.m[1][1] = y;
  m.m[2][2] = z;
}

// Rows of m times (or divided by) the projection scale.
void ScaleRows(matrix& m, const vector3& s, bool divide) {
  const float f[3] = {s.x, s.y, s.z};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = divide ? m.m[r][c] / f[r] : m.m[r][c] * f[r];
}

// Turns a node about its own z axis so that its y axis faces the viewer, keeping the
// lengths of its axes; works in projected space so the view's aspect is respected.
void FaceViewer(matrix& w, const vector3& s) {
  matrix v = w;
  ScaleRows(v, s, false);
  const vector3 up = v.GetColumn(2);
  const vector3 a = v.GetColumn(3).Cross(up);
  const vector3 b = up.Cross(a);
  const float la = a.Length(), lb = b.Length(), lu = up.Length();
  if (la == 0 || lb == 0 || lu == 0) return;  // viewer on the node's z axis: no facing
  const vector3 lengths = v.GetScale();
  v.SetColumn(0, a.Scale(lengths.x / la));
  v.SetColumn(1, b.Scale(lengths.y / lb));
  v.SetColumn(2, up.Scale(lengths.z / lu));
  ScaleRows(v, s, true);
  w = v;
}

// Whether the viewer lies within 45 degrees of the node's -y axis.
bool ViewerBelow(const matrix& w) {
  matrix e = w;
  e.Invert();
  const vector3 viewer = e.GetColumn(3);
  return -viewer.y >= std::fabs(viewer.x) && -viewer.y >= std::fabs(viewer.z);
}

// One sibling chain in progress.
struct Chain {
  std::uint16_t start;    // first node of the chain
  std::uint16_t members;  // nodes of the chain met so far
  bool singleMarks;       // names held '<' or '>'
  bool doubleMarks;       // names held "<<" or ">>"
};

class WorldPass {
 public:
  WorldPass(SceneRuntime& runtime, IndexArray& list, std::uint16_t& count, const vector3& scale)
      : rt_(runtime), nodes_(runtime.Nodes()), states_(runtime.NodeStates()), walkable_(runtime.WalkableNodes()),
        list_(list), count_(count), s_(scale), nearFarOpen_(count == 0) {
    const CDskTbl& table = *runtime.Table();
    const std::span<const viewdef> views = table.Records<viewdef>(table.viewDefEntry);
    cullMode_ = table.view.viewDef < views.size() ? views[table.view.viewDef].cullMode : 0;
    inverseRoot_ = g_rootMatrix;
    inverseRoot_.Invert();
    FindShadowLight();
  }

  // Links come from files: the shared walk stops at links outside the nodes and visits
  // each node once, so neither a cycle nor a node listed twice can repeat a node or use
  // up the walk before the correctly linked nodes after it.
  void Run(std::uint16_t first, const matrix& parent) {
    WalkNodeChains(nodes_.first(walkable_), first, parent, false, *this);
  }

  // The steps of the walk: a node's world matrix and prefixes on the way down (the matrix
  // handed down becomes its children's parent), its drawing step after its subtree, and
  // the overlay keys of a sibling chain once the whole chain is done.
  void ChainBegin(std::uint16_t start) { chains_.push({start, 0, false, false}); }
  bool Enter(std::uint16_t n, node&, matrix& parent) {
    Chain& chain = chains_.top();
    ++chain.members;
    matrix childParent = parent;
    if (!BeginNode(chain, parent, n, childParent)) return false;
    parent = childParent;
    return true;
  }
  void Leave(std::uint16_t n) { FinishNode(n); }
  void ChainEnd(std::uint16_t) {
    FinishChain(chains_.top());
    chains_.pop();
  }

 private:
  bool Valid(std::uint16_t index) const { return index < walkable_; }

  void FindShadowLight() {
    for (const light& l : rt_.Lights()) {
      if (!Valid(l.node) || SceneRuntime::IsHidden(nodes_[l.node], states_[l.node])) continue;
      if (l.target == -1 || !(l.flags & lightflag::castsShadow)) continue;
      shadowLight_ = l.node;
      return;
    }
  }

  // World matrix, local motion, shadow and name prefixes of node n; false when the node
  // and its subtree are left out. Sets the parent matrix of its children.
  bool BeginNode(Chain& chain, const matrix& parent, std::uint16_t n, matrix& childParent) {
    node& nd = nodes_[n];
    nodestate& st = states_[n];
    if (SceneRuntime::IsHidden(nd, st)) return false;
    matrix& w = st.world;
    w = matrix::Mul(parent, st.base);
    if (st.state & nodestatebit::localInUse) {
      matrix local = st.local;
      const unsigned locks = nd.flags >> kLockShift;
      FilterTransform(local, locks & 7, (locks >> 3) & 7, (locks >> 6) & 7);
      if (nd.kind == nodekind::light)
        w = matrix::Mul(matrix::Mul(matrix::Mul(g_rootMatrix, local), inverseRoot_), w);
      else
        w = matrix::Mul(w, local);
    }
    if (Valid(shadowLight_) && nd.kind == nodekind::dummy && !CastShadow(n, w)) return false;
    if (!ReadPrefixes(chain, n, w)) {
      nd.depthKey = 0.0f;
      return false;
    }
    const std::uint16_t child = nd.firstChild;
    if (!Valid(child)) return true;
    const unsigned inherit = (nodes_[child].flags >> kInheritShift) & 0x3F;
    if (inherit == 0) {
      childParent = w;
    } else {
      matrix r = st.base;
      if (st.state & nodestatebit::localInUse) r = matrix::Mul(r, st.local);
      FilterTransform(r, 0, (inherit >> 3) & 7, inherit & 7);
      childParent = matrix::Mul(parent, r);
    }
    return true;
  }

  // A dummy flat along one axis shears its subtree onto its flat side along the
  // direction from the shadow light. False when the light is not on the receiving side
  // (or in the plane, where the shadow has no finite extent).
  bool CastShadow(std::uint16_t n, matrix& w) {
    const vector3 lengths = states_[n].base.GetScale();
    int axis = 2;
    float smallest = lengths.z;
    if (lengths.x < smallest) axis = 0, smallest = lengths.x;
    if (lengths.y < smallest) axis = 1, smallest = lengths.y;
    const float largest = std::max({lengths.x, lengths.y, lengths.z});
    if (!(largest > 0) || !(smallest / largest < kFlatRatio)) return true;

    matrix unscaled = w;
    unscaled.Scale(w.GetScale().Reciprocal());
    unscaled.Invert();
    const vector3 l = unscaled.TransformPoint(states_[shadowLight_].world.GetColumn(3));
    const std::uint16_t child = nodes_[n].firstChild;
    const vector3 c = Valid(child) ? states_[child].base.GetColumn(3) : vector3{0, 0, 0};
    const vector3 d = {-(l.x - c.x), -(l.y - c.y), l.z - c.z};
    matrix shear;
    shear.Identity();
    if (axis == 2) {
      if (!(d.z > 0)) return false;
      shear.m[0][2] = d.x / d.z;
      shear.m[1][2] = d.y / d.z;
    } else if (axis == 0) {
      if (!(d.x > 0)) return false;
      shear.m[1][0] = -(d.y / d.x);
      shear.m[2][0] = d.z / d.x;
    } else {
      if (!(d.y > 0)) return false;
      shear.m[0][1] = -(d.x / d.y);
      shear.m[2][1] = d.z / d.y;
    }
    w = matrix::Mul(w, shear);
    return true;
  }

  // Applies the effects of the characters at the start of the node's name; false when
  // one of them drops the node.
  bool ReadPrefixes(Chain& chain, std::uint16_t n, matrix& w) {
    node& nd = nodes_[n];
    const char* p = nd.name;
    const char* const end = nd.name + sizeof nd.name;
    int lowerLevel = 0;
    bool lowerGiven = false;
    while (p < end) {
      const char ch = *p;
      if (ch >= '0' && ch <= '9' && p + 1 < end && p[1] == '_') {
        lowerLevel = ch - '0';
        lowerGiven = true;
        ++p;
        continue;
      }
      switch (ch) {
        case '_': {
          int upperLevel = kDefaultUpperLevel;
          if (p + 1 < end && p[1] >= '0' && p[1] <= '9') upperLevel = *++p - '0';
          if (!SizeWithinLimits(n, lowerGiven, lowerLevel, upperLevel)) return false;
          break;
        }
        case '!':
          FaceViewer(w, s_);
          break;
        case '#': {
          const vector3 lengths = w.GetScale();
          SetLinear(w, lengths.x, lengths.y, lengths.z);
          break;
        }
        case ':':
          MakeSprite(nd, w);
          break;
        case '+':
          if (ViewerBelow(w)) return false;
          break;
        case '-':
          if (!ViewerBelow(w)) return false;
          break;
        case '*':
          break;
        case '<':
        case '>':
          if (p + 1 < end && p[1] == ch) {
            chain.doubleMarks = true;
            ++p;
          } else {
            chain.singleMarks = true;
          }
          break;
        default:
          return true;
      }
      ++p;
    }
    return true;
  }

  // The apparent size of the node (or of its parent when both levels are given) against
  // 2^lower .. 2^upper.
  bool SizeWithinLimits(std::uint16_t n, bool lowerGiven, int lowerLevel, int upperLevel) const {
    std::uint16_t measured = n;
    if (lowerGiven && upperLevel <= 9 && Valid(nodes_[n].parent)) measured = nodes_[n].parent;
    const node& m = nodes_[measured];
    const double distance = states_[measured].world.TransformPoint(m.centre).Length();
    const double size = m.radius * kSizeFactor / distance;
    const double lower = lowerLevel > 0 ? std::ldexp(1.0, lowerLevel) : 0.0;
    const double upper = upperLevel < 9 ? std::ldexp(1.0, upperLevel) : kNoUpperSize;
    return !(size < lower || size > upper);
  }

  // A sprite that shrinks more slowly than perspective: beyond four radii its x and z
  // axes grow with the square root of the depth; its y axis becomes unit length.
  static void MakeSprite(node& nd, matrix& w) {
    nd.depthKey = w.m[1][3];
    const float r4 = 4 * nd.radius;
    // Without a radius there is no distance to grow from: the sprite keeps its size.
    const float f = (r4 > 0 && r4 < nd.depthKey) ? std::sqrt(nd.depthKey / r4) : 1.0f;
    const vector3 lengths = w.GetScale();
    SetLinear(w, f * lengths.x, 1.0f, f * lengths.z);
  }

  // Drawn nodes: placed at their pivot, frustum-tested, listed, and given their depth
  // key and share of the scene's near and far extent.
  void FinishNode(std::uint16_t n) {
    node& nd = nodes_[n];
    if (!SceneRuntime::IsDrawn(nd)) return;
    matrix& w = states_[n].world;
    w.SetTranslation(w.TransformPoint(nd.pivot));
    if ((nd.flags & nodeflag::cullTest) && cullMode_ == -1 && !SphereInFrustum(cullMode_, w, nd.centre, nd.radius)) {
      nd.depthKey = 0.0f;
      return;
    }
    if (list_.data && count_ < list_.count) list_.data[count_++] = n;
    const vector3 c = w.TransformPoint(nd.centre);
    if (!(nd.flags & nodeflag::noClip)) {
      const float r = nd.radius * w.GetColumn(1).Length();
      const float farExtent = (c.y + r) * s_.y;
      const float nearExtent = (c.y - r) * s_.y;
      if (farExtent > 0) {
        // The first contribution of a pass starts the extent afresh, so values from
        // earlier frames never linger when the first listed node is left out.
        if (nearFarOpen_) {
          g_sceneFar = farExtent;
          g_sceneNear = nearExtent;
          nearFarOpen_ = false;
        } else {
          g_sceneFar = std::max(g_sceneFar, farExtent);
          g_sceneNear = std::min(g_sceneNear, nearExtent);
        }
      }
    }
    if (cullMode_ == -1) {
      const double x = static_cast<double>(c.x) * s_.x, y = static_cast<double>(c.y) * s_.y,
                   z = static_cast<double>(c.z) * s_.z;
      nd.depthKey = static_cast<float>(x * x + y * y + z * z);
    } else {
      nd.depthKey = c.y;
    }
  }

  // Overlay chains: keys of overlay subtrees are moved in front of ("<", "<<") or behind
  // (">", ">>") the keys of the rest of the chain.
  void FinishChain(const Chain& chain) {
    if (!(chain.singleMarks || chain.doubleMarks) || !Valid(chain.start) ||
        !SceneRuntime::IsOverlayNode(nodes_[chain.start]))
      return;
    SceneRuntime::KeyRange rest;
    if (chain.singleMarks) {
      ForChain(chain, [&](std::uint16_t m) {
        if (!SceneRuntime::IsOverlayNode(nodes_[m])) rt_.CollectKeyRange(m, rest);
      });
      if (rest.lo == 0) rest.lo = rest.hi * 0.5f;
      if (rest.hi == 0) rest.hi = 1.0f;
    }
    SceneRuntime::KeyRange overlay;
    ForChain(chain, [&](std::uint16_t m) {
      const node& o = nodes_[m];
      if (!SceneRuntime::IsOverlayNode(o) || SceneRuntime::IsHidden(o, states_[m])) return;
      rt_.CollectKeyRange(m, overlay);
      const bool twice = o.name[1] == o.name[0];
      float lo, hi;
      if (o.name[0] == '<') {
        lo = twice ? 0.0f : rest.lo * 0.98f;
        hi = twice ? 1.0f : rest.lo * 0.99f;
      } else {
        lo = twice ? 1e15f : rest.hi * 1.01f;
        hi = twice ? 1e16f : rest.hi * 1.02f;
      }
      rt_.RemapKeys(m, lo, hi, overlay.lo, overlay.hi);
    });
  }

  template <typename Visit>
  // The nodes of the chain as the walk met them: its first `members` links.
  void ForChain(const Chain& chain, Visit visit) const {
    std::uint16_t m = chain.start;
    for (std::uint16_t i = 0; i < chain.members; ++i, m = nodes_[m].nextSibling) visit(m);
  }

  SceneRuntime& rt_;
  std::span<node> nodes_;
  std::span<nodestate> states_;
  std::uint16_t walkable_;
  IndexArray& list_;
  std::uint16_t& count_;
  vector3 s_;
  SmallStack<Chain, 64> chains_;
  bool nearFarOpen_;
  int cullMode_ = 0;
  matrix inverseRoot_;
  std::uint16_t shadowLight_ = kNoIndex;
};

}  // namespace

void SceneRuntime::ComputeWorld(std::uint16_t first, const matrix& parent, IndexArray& list, std::uint16_t& count,
                                const vector3& scale) {
  if (!table_) return;
  if (first == 0) g_rootMatrix = parent;
  WorldPass pass(*this, list, count, scale);
  pass.Run(first, parent);
}
