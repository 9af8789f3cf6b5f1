// The program's single document: it owns the scene tables ("desks") the view shows,
// opens a file by its extension (binary 3D files, scene archives and projects through
// the bus, pictures as a button), attaches the tables the bus's importer builds, saves
// the current scene and exchanges whole scenes with the clipboard in a private format.
// Every opened file except a GIF picture is also announced on the bus.
#pragma once

#include <string>
#include <vector>

#include "scene/importer/imp_vxq.h"
#include "ui/cmd_target.h"
#include "ui/document.h"
#include "vxq/dsk_table.h"

// The name the private clipboard format is registered under.
inline constexpr char kSceneClipboardFormatName[] = "Tessan 3D data";

// True when `desk` exists, has an entry array and its object slot is set.
bool DeskHoldsScene(const CDskTbl* desk);

class CViewDoc : public CDocument {
 public:
  // Registers the private clipboard format; sets g_doc.
  CViewDoc();
  // Clears g_doc.
  ~CViewDoc() override;

  // Puts a new empty scene table at `index` (freeing the one there), initialised with
  // `capacity` when that is not 0, and makes it current; 0 when the initialisation
  // failed, else 1.
  int NewDesk(int index, int capacity);
  // Frees the desk at `index`; the current index moves down when it was the current one.
  void RemoveDesk(int index);
  // Frees every desk; no desk is current.
  void RemoveAllDesks();
  // The current desk, or null.
  CDskTbl* GetCurrentDesk() const;
  // Takes `table` (announced with ":MAIN.ATTACH") over as desk 0 and shows it in a 3D
  // port; 1 when the port was made.
  int AttachDsk(CDskTbl* table);
  // Opens `path` by its extension; false when nothing was opened.
  bool OpenDocument(const std::string& path);
  // Saves the current desk to `path` (".vxq" added to a name without extension); false
  // without a scene or when the save failed.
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
  // ID_EDIT_CUT: copies the current scene, then removes its port and desk.
  void OnEditCut();
  // ID_EDIT_COPY: the current scene to the clipboard in the private format.
  void OnEditCopy();
  // ID_EDIT_PASTE: a scene from the clipboard into the current desk, shown in a port.
  void OnEditPaste();
  // Enabled while the clipboard offers the private format.
  void OnUpdateEditPaste(CCmdUI* ui);
  // ID_FILE_SAVE_AS: a save-file dialog, then SaveDocument.
  void OnFileSaveAs();
};

// The one document, null when there is none.
extern CViewDoc* g_doc;
