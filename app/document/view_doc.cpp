/*
 * Keeps the scene tables in `desks`, each paired with the view's port at the same index. Opened,
 * pasted and attached scenes all go through ShowNewDesk, which has the view make the port before
 * the old table is replaced. Removal goes through ReleaseDesk, which finishes the port before it
 * frees the table. `currentDesk` selects the table that saving, the clipboard and the play
 * controls work on; it can be -1 or point at an empty slot, so users of GetCurrentDesk must expect
 * null.
 */
#include "app/document/view_doc.h"

#include "app/document/document_error.h"
#include "app/main_window/main_wnd.h"
#include "app/document/scene_port.h"
#include "app/view/view_wnd.h"
#include "app/view_app.h"
#include "base/settings.h"
#include "base/trace.h"
#include "bus/vxq_manager.h"
#include "platform/path_names.h"
#include "platform/window_messages.h"
#include "scene/bridge/scene_bridge.h"
#include "ui/clipboard.h"
#include "ui/command_ids.h"

CViewDoc* g_doc = nullptr;

// Accepts null, so the result of GetCurrentDesk can be passed straight in.
bool DeskHoldsScene(const CDskTbl* desk) {
  return desk && desk->entries && desk->objectEntry != kNoIndex;
}

CViewDoc::CViewDoc() {
  g_doc = this;
  TraceOperation("Constructor");
  clipboardFormat = RegisterClipboardFormat(kSceneClipboardFormatName);
  AddCommand(ID_EDIT_CUT, [this] { OnEditCut(); });
  AddCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
  AddCommand(ID_EDIT_PASTE, [this] { OnEditPaste(); });
  // Paste alone has an update handler; cut and copy check for a scene when they run.
  AddUpdate(ID_EDIT_PASTE, [this](CCmdUI* ui) { OnUpdateEditPaste(ui); });
  AddCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

CViewDoc::~CViewDoc() {
  TraceOperation("Destructor");
  // Left to the vector's own destructor, the tables would be freed while their ports still exist.
  // During destruction the virtual DestroyPortInView resolves to this class's version, not to an
  // override.
  RemoveAllDesks();
  g_doc = nullptr;
}

void CViewDoc::TraceOperation(const char* operation) const {
  TraceMessage("CDoc::On%s(%s)\n", operation, GetTitle().c_str());
}

CResult CViewDoc::CreatePortInView(int index, const std::string& name, CPort* port, CDskTbl* table) {
  if (!g_view) {
    // The port belongs to this call once passed in, so without a view it is freed here. The error
    // code then sends ShowNewDesk down its failure path.
    delete port;
    return CResult(kRenderOwnError);
  }
  return g_view->CreatePort(index, name, port, table);
}

void CViewDoc::DestroyPortInView(int index) {
  if (g_view) g_view->DestroyPort(index);
}

// Empties the slot but keeps it, so the indices of the other desks stay valid. An empty slot or an
// index out of range is ignored.
void CViewDoc::ReleaseDesk(int index) {
  if (index < 0 || index >= static_cast<int>(desks.size()) || !desks[static_cast<std::size_t>(index)]) return;
  DestroyPortInView(index);
  desks[static_cast<std::size_t>(index)].reset();
}

int CViewDoc::NewDesk(int index, int capacity) {
  if (index < 0) return 0;
  ReleaseDesk(index);
  // Gaps become empty slots: index 3 with one desk present gives size 4, with 1 and 2 null.
  // Resizing may move the elements, so the reference below is taken afterwards.
  if (index >= static_cast<int>(desks.size())) desks.resize(static_cast<std::size_t>(index) + 1);
  AnnouncedTable& desk = desks[static_cast<std::size_t>(index)];
  desk.reset(new CDskTbl);
  // Set before Init, so after a failed initialisation the new table is still in its slot and
  // current.
  currentDesk = index;
  if (capacity != 0 && !desk->Init(static_cast<std::uint16_t>(capacity), static_cast<std::uint16_t>(capacity))) return 0;
  return 1;
}

void CViewDoc::RemoveDesk(int index) {
  if (index < 0 || index >= static_cast<int>(desks.size()) || !desks[static_cast<std::size_t>(index)]) return;
  ReleaseDesk(index);
  // Removing desk 0 gives -1, no current desk; removing desk 2 makes 1 current, even if that slot
  // is empty.
  if (index == currentDesk) --currentDesk;
}

void CViewDoc::RemoveAllDesks() {
  for (int i = 0; i < static_cast<int>(desks.size()); ++i) ReleaseDesk(i);
  desks.clear();
  currentDesk = -1;
}

CDskTbl* CViewDoc::GetCurrentDesk() const {
  if (currentDesk < 0 || currentDesk >= static_cast<int>(desks.size())) return nullptr;
  return desks[static_cast<std::size_t>(currentDesk)].get();
}

bool CViewDoc::ShowNewDesk(int index, AnnouncedTable table, CPort* port, const std::string& name) {
  // The view finishes the port at `index` before it makes the new one, so the old desk
  // may go once the port is in place.
  const CResult result = CreatePortInView(index, name, port, table.get());
  if (result.code != 0) {
    // The new port stays in the view's place until finished; only then its table goes.
    DestroyPortInView(index);
    table.reset();
    ShowDocumentError("Create Port failed", result);
    return false;
  }
  if (index >= static_cast<int>(desks.size())) desks.resize(static_cast<std::size_t>(index) + 1);
  // The move changes the owner, not the table's address, so the pointer given to the view above
  // stays valid. It also frees the table held here before.
  desks[static_cast<std::size_t>(index)] = std::move(table);
  currentDesk = index;
  // Must follow the two assignments above, since it reads the current desk.
  UpdatePlayControls();
  return true;
}

int CViewDoc::AttachDsk(CDskTbl* table) {
  TraceMessage("AttachDsk\n");
  if (!table) return 0;
  // A table announced again is the document's already: taking it over twice would free it
  // under its own desk.
  for (const AnnouncedTable& desk : desks)
    if (desk.get() == table) return 0;
  // The table is owned from here on: if ShowNewDesk fails it is released, and the caller's pointer
  // is no longer valid.
  AnnouncedTable attached(table);
  if (!ShowNewDesk(0, std::move(attached), Make3DPort(), "3DPort_0")) return 0;
  // Play forward (205) toggles: it is sent only to a stopped scene, so a scene attached
  // while another plays keeps playing.
  if (autoPlayMode && g_playState == 0 && g_mainWnd) g_mainWnd->PostMessage(WM_COMMAND, kPlayForwardCommand);
  return 1;
}

bool CViewDoc::SaveDocument(const std::string& path) {
  CDskTbl* desk = GetCurrentDesk();
  if (!DeskHoldsScene(desk)) return false;
  TraceOperation("SaveDocument");
  std::string target = path;
  if (SplitPathName(target).extension.empty()) target += ".vxq";
  return desk->Save(target.c_str(), nullptr) != 0;
}

void CViewDoc::UpdatePlayControls() {
  if (!g_mainWnd || !DeskHoldsScene(GetCurrentDesk())) return;
  g_mainWnd->UpdateCameraList();
  g_mainWnd->UpdateFrameSlider();
}

bool CViewDoc::OnNewDocument() {
  TraceOperation("NewDocument");
  return CDocument::OnNewDocument();
}

void CViewDoc::OnCloseDocument() {
  TraceOperation("CloseDocument");
  CDocument::OnCloseDocument();
}

void CViewDoc::DeleteContents() {
  TraceOperation("DeleteContents");
  RemoveAllDesks();
}

// The command is written first and its argument second. Callers keep `path` within 255 bytes,
// because a string's length on the bus is one byte.
void CViewDoc::PostPath(const char* command, const std::string& path) {
  if (!g_manager) return;
  g_manager->writePath(command);
  g_manager->putString(path.c_str());
}

HWND CViewDoc::ClipboardOwner() const { return g_mainWnd ? g_mainWnd->GetSafeHwnd() : nullptr; }
