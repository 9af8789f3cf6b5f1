/*
 * Takes scene records off the bus, splits their paths and passes each payload to the handler of
 * its section. Configuration commands are accepted at any time, the other DATA sections only while
 * a table is being built. A list of all live importers lets a released table be forgotten by each
 * one holding it. The name indexes, which turn names in later records into positions, are refilled
 * here from the table's own entries.
 */
#include "scene/importer/imp_vxq.h"

#include <algorithm>
#include <string>

#include "base/trace.h"
#include "scene/importer/imp_vxq_texture_path.h"
#include "vxq/bus_manager.h"
#include "vxq/fixed_text.h"

namespace {

// The importers alive in this module, told when an announced table is released.
std::vector<CImpVXQ*>& LiveImporters() {
  // Built on first use, so an importer created during static initialisation already finds it.
  static std::vector<CImpVXQ*> importers;
  return importers;
}

}  // namespace

CImpVXQ* CreateImpVXQ() { return new CImpVXQ(); }

CImpVXQ::CImpVXQ() { LiveImporters().push_back(this); }

CImpVXQ::~CImpVXQ() {
  std::vector<CImpVXQ*>& importers = LiveImporters();
  importers.erase(std::remove(importers.begin(), importers.end(), this), importers.end());
}

void CImpVXQ::ReleaseTable(CDskTbl* table) {
  if (!table) return;
  for (CImpVXQ* importer : LiveImporters()) {
    if (importer->announcedTable_ == table) {
      importer->announcedTable_ = nullptr;
    } else if (importer->ownTable_.get() == table) {
      // Gives up ownership without deleting; otherwise the table would be deleted twice.
      importer->ownTable_.release();  // deleted below, as its caller asked
    } else {
      continue;
    }
    // Reached only by importers that held this table; their further DATA records are ignored until
    // building starts again.
    importer->building_ = false;
  }
  table->Clear();
  delete table;
}

int CImpVXQ::onMessage() {
  const MessagePath* path = manager->path;
  if (!path) return 0;
  const std::string_view root = path->view(0, MessagePath::kAbsolute);
  const bool data = root == "DATA";
  if (!data && root != "PORT") return 0;
  const std::int32_t size = manager->getSize();
  if (size <= 0) return 1;
  // The handlers below read the second component without checking for it.
  if (path->depth < 2) return 0;

  // The parts and payload buffers keep their memory from record to record.
  parts_.clear();
  for (int i = 0; i < path->depth; ++i) parts_.emplace_back(path->view(i, MessagePath::kAbsolute));
  payload_.resize(static_cast<std::size_t>(size));
  if (manager->read(payload_.data(), static_cast<std::uint32_t>(size)) != 0) return 0;
  PayloadReader in(payload_);
  if (data) {
    HandleData(parts_, in);
  } else {
    HandlePort(parts_[1], parts_.back(), in);
  }
  return 0;
}

void CImpVXQ::HandleData(const PathParts& path, PayloadReader& in) {
  const std::string_view section = path[1];
  // Comes before the building test, since START is what begins a build.
  if (section == "CFG") {
    HandleConfig(in.Str());
    return;
  }
  if (!building_ || !ownTable_) return;
  // With three components element and property coincide: DATA.CURRENT.NODE gives "NODE" for both.
  // NODE records get the whole path because theirs can be longer.
  const std::string_view element = path.size() > 2 ? path[2] : std::string_view();
  const std::string_view property = path.back();
  if (section == "INFO") {
    HandleInfo(element, in);
  } else if (section == "CURRENT") {
    HandleCurrent(property, in);
  } else if (section == "ENVIRONMENT") {
    HandleEnvironment(property, in);
  } else if (section == "MATERIAL") {
    HandleMaterial(element, property, in);
  } else if (section == "NODE") {
    HandleNode(path, in);
  } else {
    TraceMessage("CImpVXQ:: unknown tag '%s'\n", std::string(property).c_str());
  }
}

void CImpVXQ::HandleConfig(std::string_view command) {
  if (command == "START") {
    Start();
    load_.mapsAnywhere = SenderNamesMapsAnywhere(*manager);
  } else if (command == "MERGE") {
    Merge();
    load_.mapsAnywhere = SenderNamesMapsAnywhere(*manager);
  } else if (command == "FINISH") {
    Finish();
  }
}

void CImpVXQ::HandleCurrent(std::string_view property, PayloadReader& in) {
  if (property == "NODE") {
    const std::uint16_t index = FindNewNode(in.Str());
    // An unknown name selects node 0, and the current node still counts as set.
    ownTable_->view.currentNode = index == kNoIndex ? 0 : index;
    load_.currentNodeSet = true;
  } else if (property == "CAMERA") {
    const std::uint16_t index = FindNewNode(in.Str());
    ownTable_->view.currentCamera = index == kNoIndex ? 0 : index;
  } else if (property == "FRAME") {
    const auto timelines = ownTable_->Records<timeline>(ownTable_->timelineEntry);
    const std::int16_t frame = in.I16();
    // A table without a timeline ignores the frame; otherwise only the first timeline takes it.
    if (!timelines.empty()) timelines[0].frame = frame;
  }
}

void CImpVXQ::RebuildNodeNames() {
  load_.nodeNames.Clear();
  const auto nodes = ownTable_->Records<node>(ownTable_->nodeEntry);
  // The minimum keeps the unsigned subtraction from wrapping: first 5 and end 3 give 3 - 3 = 0
  // instead of a huge reserve.
  load_.nodeNames.Reserve(load_.ranges.nodeEnd - std::min<std::size_t>(load_.ranges.firstNode, load_.ranges.nodeEnd));
  // Bounded by the entry's real size too, as the range is kept apart from the records. Nodes
  // outside the range are not indexed.
  for (std::uint32_t i = load_.ranges.firstNode; i < load_.ranges.nodeEnd && i < nodes.size(); ++i) {
    load_.nodeNames.Add(FixedText(nodes[i].name), static_cast<std::uint16_t>(i));
  }
}

void CImpVXQ::RebuildMaterialNames() {
  load_.materialNames.Clear();
  const auto materials = ownTable_->Records<CMtl>(ownTable_->materialEntry);
  load_.materialNames.Reserve(load_.ranges.backgroundMaterial -
                              std::min(load_.ranges.firstMaterial, load_.ranges.backgroundMaterial));
  // Stops before backgroundMaterial, so that material gets no name entry here.
  for (std::uint32_t i = load_.ranges.firstMaterial; i < load_.ranges.backgroundMaterial && i < materials.size(); ++i) {
    load_.materialNames.Add(FixedText(materials[i].name), static_cast<std::uint16_t>(i));
  }
}

// Counts the whole entry, including materials outside the current load's range.
std::uint32_t CImpVXQ::MaterialCount() const {
  return static_cast<std::uint32_t>(ownTable_->Records<CMtl>(ownTable_->materialEntry).size());
}
