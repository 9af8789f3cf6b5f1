// Small hand-built scene tables for the runtime tests: nodes linked as a tree, their
// states, and the optional timeline, view definition, lights and key entries.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "common/matrix_near.h"
#include "scene/runtime/scene_runtime.h"
#include "scene/table/record_defaults.h"
#include "vxq/dsk_table.h"

// Record fields are packed: the tests copy them out with a unary + before gtest's
// comparisons bind their arguments by reference.

// A matrix written row by row.
inline matrix Rows(std::initializer_list<float> values) {
  matrix m{};
  int i = 0;
  for (float v : values) {
    m.m[i / 4][i % 4] = v;
    ++i;
  }
  return m;
}

inline matrix Translation(float x, float y, float z) { return Rows({1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z}); }

class SceneBuilder {
 public:
  SceneBuilder() { table.Init(64, 64); }

  // Adds a node under `parent` (kNoIndex for a top-level node, chained after the last
  // top-level one); returns its index.
  std::uint16_t AddNode(std::string_view name, std::uint8_t kind, std::uint16_t parent = kNoIndex,
                        const matrix& base = Translation(0, 0, 0)) {
    node n = MakeNode(name);
    n.kind = kind;
    n.parent = parent;
    if (kind == nodekind::object || kind == nodekind::object2) n.link = 0;
    const auto index = static_cast<std::uint16_t>(nodes.size());
    nodes.push_back(n);
    bases.push_back(base);
    if (parent != kNoIndex) {
      std::uint16_t* link = &nodes[parent].firstChild;
      while (*link != kNoIndex) link = &nodes[*link].nextSibling;
      *link = index;
    } else if (index > 0) {
      std::uint16_t last = 0;
      while (nodes[last].nextSibling != kNoIndex) last = nodes[last].nextSibling;
      nodes[last].nextSibling = index;
    }
    return index;
  }

  template <typename T>
  std::uint16_t AddEntry(const std::vector<T>& records, std::uint16_t type) {
    const std::uint16_t index = table.Add(static_cast<std::uint32_t>(records.size()), sizeof(T), type);
    if (!records.empty()) std::memcpy(table.Entry(index)->data, records.data(), records.size() * sizeof(T));
    return index;
  }

  void SetTimeline(float frame, std::int16_t lastFrame) {
    timeline t{};
    t.frame = frame;
    t.lastFrame = lastFrame;
    t.frameCount = static_cast<std::int16_t>(lastFrame + 1);
    if (table.timelineEntry == kNoIndex)
      table.timelineEntry = AddEntry(std::vector<timeline>{t}, kEntryTimeline);
    else
      table.Records<timeline>(table.timelineEntry)[0] = t;
  }

  void SetCullMode(std::int16_t mode) {
    viewdef v{};
    v.cullMode = mode;
    table.viewDefEntry = AddEntry(std::vector<viewdef>{v}, kEntryViewDefs);
  }

  // Writes the nodes into the table and makes their states with the given bases.
  SceneRuntime Build() {
    table.nodeEntry = AddEntry(nodes, kEntryNodes);
    SceneRuntime runtime(&table);
    for (std::size_t i = 0; i < bases.size(); ++i) runtime.NodeStates()[i].base = bases[i];
    return runtime;
  }

  CDskTbl table;
  std::vector<node> nodes;
  std::vector<matrix> bases;
};
