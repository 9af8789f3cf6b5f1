// The bus stream "TRACK" of a loaded scene: numbered undo snapshots of what the user
// moves (with messages other streams register to undo or redo their own changes), and
// tracks that play a node subtree's key matrices on a clock of their own and set the
// morph keys of objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bus/item_list.h"
#include "vxq/bus_stream.h"
#include "vxq/dsk_table.h"
#include "vxq/vector3.h"

class IVXQManager;

// A moved node as a snapshot keeps it.
struct TrackNodeEntry {
  std::string name;  // the node record's name
  vector3 position;
  vector3 rotation;
  vector3 scale;
};

// A camera's field of view as a snapshot keeps it.
struct TrackFov {
  std::int32_t camera;
  float fov;
};

struct TrackSnapshot {
  std::int32_t nodeCount() const { return static_cast<std::int32_t>(nodes.size()); }
  std::int32_t fovCount() const { return static_cast<std::int32_t>(fovs.size()); }
  bool HasItems() const { return undoItems.count() > 0 || redoItems.count() > 0; }
  void Clear();

  // One per node whose state was in use (bit 0), in node order.
  std::vector<TrackNodeEntry> nodes;
  // One per camera, in camera order.
  std::vector<TrackFov> fovs;
  // Messages posted to undo, and to redo, the change that led to this snapshot.
  ItemList undoItems;
  ItemList redoItems;
};

// A frame range of a track: from <= to, played forward (direction 1) or backward (-1).
struct TrackKey {
  std::int32_t from;
  std::int32_t to;
  std::int32_t direction;
};

// One named track: a queue of frame ranges playing over a node subtree.
struct TrackChannel {
  std::string name;
  // Posted with ":SYS.EVENT" when the queue has played out; empty posts nothing.
  std::string notify;
  // First node of the driven subtree.
  std::int32_t node = 0;
  // Passes over a key's range before the key ends; 0 or less: it never ends.
  std::int32_t loop = 1;
  // Nonzero: a START throws the queued keys away first.
  std::int32_t breakMode = 0;
  // Scene frame at which the current key started.
  float start = 0.0f;
  // -1: the first queued key has not started; 0: it runs.
  std::int32_t keyState = -1;
  // Keys at the front of `keys` still to play.
  std::int32_t pendingKeys = 0;
  std::vector<TrackKey> keys;
  IVXQManager* manager = nullptr;
};

// The track position handed to the per-node step of CTrack::Update.
extern float g_trackFrame;
extern std::int32_t g_trackLast;

class CTrack : public BusStream {
 public:
  CTrack() = default;
  // Runs Reset.
  ~CTrack() override;

  // Messages under "TRACK" (see track.cpp); always 0.
  int onMessage() override;
  // Plays the tracks for the scene frame just evaluated, overwriting the key matrices of
  // their subtrees; direction > 0 plays forward, < 0 backward, 0 is stopped. BUS_E_EMPTY
  // without tracks, else 0.
  virtual int Update(float frame, std::int32_t direction);

  // Takes a snapshot when something changed since the last one (1), or collects an undo
  // or redo item from a ":TRACK.UNDO.SAVE.UNDO.<path>" message (undoIndex). 0 when
  // nothing was stored, -1 for an unknown kind of item.
  int Save(bool fromMessage);
  // Posts the undo items of the current snapshot and restores the one before it: the
  // new undoIndex, 1 when that went below snapshot 0, 0 when nothing was left.
  int Undo();
  // Restores the next snapshot and posts its redo items: 1, or 0 when nothing was left.
  int Redo();
  // Forgets every snapshot, track and pending item, and the table.
  void Reset();

  // After Save the slot of the next snapshot; after Undo or Redo the snapshot shown.
  std::int32_t undoIndex = -1;
  // Newest snapshot that counts (the top of the redo range).
  std::int32_t lastSaved = 0;
  // 0 before the first save, 1 after a save or redo, -1 after an undo.
  std::int32_t lastDirection = 0;
  // Only its item lists are used: what arrived since the last snapshot.
  TrackSnapshot pending;
  // Grows and is reused; never shrinks until Reset.
  std::vector<std::unique_ptr<TrackSnapshot>> snapshots;
  std::vector<TrackChannel> channels;
  // The scene (not owned).
  CDskTbl* table = nullptr;
  std::string name = "TRACK";

 private:
  TrackChannel& Channel(const std::string& trackName);
  void HandleTrackMessage(TrackChannel& channel, const std::string& command);
  void MarkSubtree(TrackChannel& channel, const char* nodeName);
  void Morph(const std::string& objectName, std::int32_t frame, const std::string& targetName);
  int SaveItem(const std::string& kind);
  bool Changed(const TrackSnapshot& previous, std::int32_t movedNodes) const;
  void Restore(const TrackSnapshot& snapshot);
  void Post(const ItemList& items);
  void PlayChannel(TrackChannel& channel, float frame, std::int32_t direction);
};

// A new track stream "TRACK" for a table: it keeps the table and writes snapshot 0 of it.
// The bus takes it over when it is registered with an empty kind.
CTrack* CreateTrack(CDskTbl* table);
