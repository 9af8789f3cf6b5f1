// The authoring plug-in's handler stream: listens to "MAIN" (the program's commands and
// announcements) and "DATA.MATERIAL" (map names and rotations), loads photo series,
// shows them as a preview scene, and saves and publishes objects, also in batch runs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "authoring/decoded_pictures.h"
#include "authoring/image_record.h"
#include "imaging/new_archive.h"
#include "vxq/bus_stream.h"
#include "vxq/dsk_table.h"

class CVXQmain final : public BusStream {
 public:
  // Export states.
  static constexpr int kExportNone = 0;
  static constexpr int kExportReady = 1;    // images loaded or a preview opened
  static constexpr int kExportPreview = 2;  // an export for the preview is being written

  CVXQmain();
  ~CVXQmain() override;

  int init(const char* name, HWND owner) override;
  // Frees the image records. Returns 0.
  int close() override;
  // The dispatch of MAIN and DATA.MATERIAL messages. Returns 0.
  int onMessage() override;

  // Send operations: the text is cut to 1023 characters.
  void SendPath(const char* text);
  void SendText(const char* text);
  void SendPathF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void SendTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Posts ":MAIN.SHOW.WINDOW" with an empty text: the program redraws its view.
  void RedrawView();

  // 1 when at least two images are loaded and the attached table has a directory and
  // nodes. Otherwise 0; outside a batch run with an action named, asks whether to choose
  // images and opens the chooser unless the answer is Cancel.
  int HasImages(const char* action);

  // Series loading.
  int OnFileNew();
  int LoadImageList();
  int ReadImageHeaders(ImageRecords& records);
  int MeasureImages(ImageRecords& records);
  int OnInfo();

  // Preview scene.
  int BuildPreviewScene(const char* savePath, int flag);
  int AttachScene(CDskTbl* table);
  int SwitchFrame(float du, float dv);
  int OnPanorama();
  int OnBackgrnd();
  void MergeFile(const char* path);
  void SetBackground(const char* path);
  int FitPanorama();

  // Saving.
  int OnFileSave(int prompt);
  int OnProjSave(int prompt);
  int OnFileOpen();
  int OnProjOpen();
  // The file prompt: starts at the last path kept for `ext` (or from `path`), offers
  // `filterName` files (the four object forms for an object save without a filter name).
  // 1 with `path` the chosen file, 0 when cancelled.
  int MyPromptFile(std::string& path, const char* filterName, std::string ext, int open);
  int SaveAll(const char* path, int preview);
  int SaveObject(const char* path, int preview);
  static int PowerOfTwo(int& width, int& height);
  static bool FileExists(std::string path);

  // Pictures. For the archive form (format 0) `target` is the strip's member name and
  // the pictures go into the archive being built.
  int ExportImages(const char* target, int alpha, int width, int height, int pageWidth, int pageHeight);

  int OnOptions();
  // Writes the page of the object saved at `path`: "<name>.html" beside it, or
  // "preview.html" for the preview. 0, or the box result of a failure.
  int saveHTML(const char* path, int preview);
  // "Preview": the object exported into the work folder, its page opened in the browser.
  int OnPreview();
  // Opens "preview.html" beside the saved path with xdg-open, when a display exists.
  void OpenPreview();

  // Fields.
  HWND ownerWindow = nullptr;
  std::string rootName = "MAIN";
  std::string imageFolder;
  std::string currentFile;
  std::string imageExtension;
  std::string element1;
  std::string element2;
  std::string outputPath;
  std::unordered_map<std::string, std::string> materialMaps;
  ImageRecords images;
  int shownFrame = -1;
  float turnU = 0.0f;
  float turnV = 0.0f;
  int exportState = kExportNone;
  // The photos of the series loaded last, each decoded once: export frames and preview
  // textures (the preview's table takes the textures over).
  std::vector<DecodedPicture> decodedPictures;
  // The block of their frames, one after another; an export whose strip they make up
  // takes it over.
  std::vector<std::uint8_t> decodedFrames;

 private:
  // An object archive built as a file without a name beside its target: its pictures
  // are in it; FILE records "main.xql" into the work folder, and once that recording is
  // closed it is added and the archive takes the target's place.
  struct PendingArchive {
    std::unique_ptr<NewArchive> archive;
    std::string recording;  // where FILE records "main.xql"
    std::string target;
  };

  void HandleMaterial();
  void HandleMain();
  void OnLoad(const std::string& path);
  void OnFileClosed(const std::string& path);
  void OnButton(int id);
  void OnFinish(const std::string& phase);
  void ApplyHostWindow();
  void ZoomReset();
  // Zoom In and Zoom Out: a Page Down or Page Up key-down to the user-interface thread.
  void PostZoomKey(std::uint32_t key);
  // The end of a batch run: the status text, then ":MAIN.EXIT" with the delay and status.
  void EndBatch(const std::string& status, std::int32_t delay, std::int32_t exitStatus);
  // Adds the recording to the archive and moves it over its target; false (the target
  // untouched) otherwise.
  bool CompleteArchive(PendingArchive& archive);
  // Adds `picture` to the archive being built as `member`; false when it cannot.
  bool StorePicture(CImageBuf& picture, const std::string& member);
  // Adds the n bytes of a coded picture to the archive being built as `member`; false
  // when it cannot.
  bool StoreMember(const void* bytes, std::size_t n, const std::string& member);
  // The records of "main.xql" of an object archive, recorded by FILE into `recording`.
  void WriteObjectRecords(const std::string& recording, bool panorama, bool alpha, bool canvas, float zoomDistance);
  // The inserted panorama's node, copied from the attached table.
  void WritePanoramaNode();
  void CameraDistance();
  // Prompts for a file of the kind and posts ":FILE.LOAD" with it; BUS_E_EMPTY when
  // cancelled.
  int OpenWithPrompt(const char* filterName, const char* ext);

  // Whether the decoded frames are the strip of `frames` frames of width x height, each
  // in its place; if so the pictures let go of them and the block is the strip's to take
  // (tone correction changes it, so later exports decode again).
  bool TakeDecodedFrames(int width, int height, int frames);
  // The decoded picture of the series' material `label` made for `path`, or null.
  DecodedPicture* DecodedFor(const std::string& label, const std::string& path);

  char text_[1024] = {};
  PendingArchive pendingArchive_;
  // A batch run's save waits for its archive to be complete.
  bool batchSavePending_ = false;
};

// The single handler stream of the library.
CVXQmain& VorlexStream();
