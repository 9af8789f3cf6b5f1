// The program's single document: it owns the scene tables ("desks") the view shows,
// opens a file by its extension (binary 3D files, scene archives and projects through
// the bus, pictures as a button), attaches the tables the bus's importer builds, saves
// the current scene and exchanges whole scenes with the clipboard in a private format.
// Every opened file except a GIF picture is also announced on the bus.
//
// A new scene replaces the one on show only once its table is read and its port is made:
// a file or block that cannot be read leaves the shown scene, its port and the scene's
// folder and file name as they were. A desk goes only after the port drawing it is
// finished.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "platform/win_types.h"
#include "scene/importer/imp_vxq.h"
#include "ui/cmd_target.h"
#include "ui/document.h"
#include "vxq/dsk_table.h"

class CPort;

// The name the private clipboard format is registered under.
inline constexpr char kSceneClipboardFormatName[] = "Tessan 3D data";
// The command the main window plays a scene forward with.
inline constexpr unsigned kPlayForwardCommand = 205;

// True when `desk` exists, has an entry array and its object slot is set.
bool DeskHoldsScene(const CDskTbl* desk);

class CViewDoc : public CDocument {
 public:
  // Registers the private clipboard format; sets g_doc.
  CViewDoc();
  // Clears g_doc.
  ~CViewDoc() override;

  // Puts a new empty scene table at `index` (finishing the port that drew the one there
  // before freeing it), initialised with `capacity` when that is not 0, and makes it
  // current; 0 when the initialisation failed, else 1.
  int NewDesk(int index, int capacity);
  // Finishes the desk's port, then frees the desk at `index`; the current index moves
  // down when it was the current one.
  void RemoveDesk(int index);
  // Frees every desk (each after its port); no desk is current.
  void RemoveAllDesks();
  // The current desk, or null.
  CDskTbl* GetCurrentDesk() const;
  // Takes `table` (announced with ":MAIN.ATTACH") over and shows it as desk 0 in a 3D
  // port; 1 when the port was made. On failure the table is released and desk 0 stays;
  // a table the document holds already is left as it is (0). With `autoPlayMode` a
  // stopped scene starts playing forward.
  int AttachDsk(CDskTbl* table);
  // Opens `path` by its extension; false when nothing was opened.
  bool OpenDocument(const std::string& path);
  // Saves the current desk to `path` (".vxq" added to a name without extension); false
  // without a scene or when the save failed (the old file is then kept).
  bool SaveDocument(const std::string& path);
  // Refreshes the main window's camera list and frame slider from a current scene.
  void UpdatePlayControls();

  bool OnOpenDocument(const std::string& path) override { return OpenDocument(path); }
  bool OnSaveDocument(const std::string& path) override { return SaveDocument(path); }
  bool OnNewDocument() override;
  void OnCloseDocument() override;
  // Removes all desks.
  void DeleteContents() override;

  // Owned; released through CImpVXQ::ReleaseTable. An element may be null.
  std::vector<AnnouncedTable> desks;
  int currentDesk = -1;
  // The private clipboard format's number.
  unsigned clipboardFormat = 0;

 protected:
  // ID_EDIT_CUT: copies the current scene and, once the copy is on the clipboard,
  // removes its port and desk.
  void OnEditCut();
  // ID_EDIT_COPY: the current scene to the clipboard in the private format; a clipboard
  // that refuses it is reported.
  void OnEditCopy();
  // ID_EDIT_PASTE: a scene from the clipboard shown in place of the current one; a block
  // that cannot be read is reported and the current scene stays.
  void OnEditPaste();
  // Enabled while the clipboard offers the private format.
  void OnUpdateEditPaste(CCmdUI* ui);
  // ID_FILE_SAVE_AS: a save-file dialog (new names allowed, an existing file replaced
  // only after a question), then SaveDocument; a failed save is reported.
  void OnFileSaveAs();

  // The view's port operations (CViewWnd::CreatePort and DestroyPort); nothing happens
  // without a view.
  virtual CResult CreatePortInView(int index, const std::string& name, CPort* port, CDskTbl* table);
  virtual void DestroyPortInView(int index);

 private:
  // Shows `table` in `port` (named `name`) at `index` in place of the desk there, which
  // goes once the view has finished its port. On failure the new port is finished, the
  // table released, the failure shown, and the desk at `index` stays. True when shown.
  bool ShowNewDesk(int index, AnnouncedTable table, CPort* port, const std::string& name);
  // The desk at `index` released after the view's port at that index is finished.
  void ReleaseDesk(int index);
  // Copy's work; false (and reported) when the scene did not reach the clipboard.
  bool CopyCurrentScene();
  // Opens a picture page: the picture as the material of a new table shown by a button.
  bool OpenPicturePage(const std::string& path);
  // Announces `path` on the bus as "<command>" str path; nothing without a bus.
  void PostPath(const char* command, const std::string& path);
  // The window that owns the clipboard while the document writes it.
  HWND ClipboardOwner() const;
  // Traces "CDoc::On<operation>(<title>)".
  void TraceOperation(const char* operation) const;
};

// The one document, null when there is none.
extern CViewDoc* g_doc;
