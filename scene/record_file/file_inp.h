// The bus stream "FILE": replays a scene record file ("main.xql", plain or inside a
// ".vxq" scene archive) onto the bus for the importer, records the messages sent to it
// into a new record file, and keeps per-file data for the recent-file list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/archive_hold.h"
#include "imaging/data_file.h"
#include "scene/record_file/file_inp_host.h"
#include "scene/record_file/file_inp_records.h"
#include "scene/record_file/file_inp_tag_guard.h"
#include "vxq/bus_stream.h"

// Commands (the path's absolute component 1, under the root "FILE"):
//   SAVE str path               starts recording into path (any mode)
//   LOAD / MERGE str path, str client  replays path into client (":DATA" when empty)
//   CLOSE                       closes the status window, posts ":MAIN.FILE.CLOSE" str path,
//                               closes the file and returns to idle
//   REGISTER str file, str...   stores per-file data for the recent-file list
// Anything else under FILE is recorded while recording and ignored otherwise.
//
// A LOAD leaves the document's current scene table alone: the importer builds a new
// table and announces it with ":MAIN.ATTACH", and the document lets go of the old one
// only then, so no window or renderer is left holding emptied records meanwhile.
class CFileInp final : public BusStream {
 public:
  enum Mode : std::int32_t { kIdle = 0, kLoading = 1, kRecording = 2 };
  // Records replayed per bus cycle at most.
  static constexpr int kRecordsPerCycle = 101;
  // Strings a REGISTER stores at most.
  static constexpr int kMaxRegisterStrings = 100;
  static constexpr std::int32_t kInitialBufferSize = 100;

  // `host` reaches the program's windows and document; null leaves those steps out.
  explicit CFileInp(IFileInpHost* host = nullptr);
  ~CFileInp() override;

  // Fails (nonzero) unless the stream is registered with the bus manager itself, whose
  // free ring space bounds the replay.
  int init(const char* name, HWND owner) override;
  // Drops the file (finishing a recording) and the payload buffer. Returns 0.
  int close() override;
  int onMessage() override;
  // Replays the next records while loading. Returns 0.
  int onCycle() override;

  std::unique_ptr<IFileStatusWindow> splash;
  std::string name = "FILE";
  std::string client;
  std::string path;
  std::string extension;  // upper case, with its dot
  std::unique_ptr<CDataFile> file;
  std::vector<std::uint8_t> buffer;  // payload buffer of the recorder; only grows
  std::int32_t recordedBase = 0;
  std::int32_t mode = kIdle;

 private:
  std::int32_t StartLoad(bool merge);
  std::int32_t OpenSceneFile();
  void PrepareScene();
  // Posts the next record; false when this cycle must stop (ring full, file done).
  bool ReplayNextRecord();
  // Stops reading; the end messages follow in this cycle or, without room, the next.
  void EndReplay(bool damaged);
  void FinishLoad();

  std::int32_t StartRecording();
  void RecordMessage();
  // Closes the file; false (with a trace line) when a recording could not be stored whole.
  bool CloseFile();
  void CloseCommand();
  void RegisterCommand();

  IFileInpHost* host_;
  // The scene archive being loaded, held open from LOAD until CLOSE (which the importer
  // posts once it has read the textures): the record file and the textures are read
  // from one open file and one directory.
  std::unique_ptr<ArchiveHold> archive_;
  // Replay: the bytes of the file not yet read, the record read but not yet posted,
  // whether the end messages are still owed (and the box for a damaged record), and the
  // context the file is kept inside.
  std::uint32_t bytesLeft_ = 0;
  SceneRecord record_;
  bool recordPending_ = false;
  bool endPending_ = false;
  bool endDamaged_ = false;
  ReplayTagGuard guard_;
  // Recording: a header or payload the file did not take.
  bool writeFailed_ = false;
};
