// The document's clipboard commands: whole scenes copied, cut and pasted in the private
// format.
#include "app/document/document_error.h"
#include "app/document/scene_clipboard.h"
#include "app/document/scene_port.h"
#include "app/document/view_doc.h"
#include "app/main_window/main_wnd.h"
#include "app/view/view_wnd.h"
#include "base/settings.h"
#include "base/trace.h"
#include "scene/table/doc_paths.h"
#include "ui/clipboard.h"
#include "ui/input_state.h"

bool CViewDoc::CopyCurrentScene() {
  CWaitCursor wait;
  std::string failure;
  if (CopySceneToClipboard(*GetCurrentDesk(), clipboardFormat, ClipboardOwner(), failure)) return true;
  ShowDocumentError(failure);
  return false;
}

void CViewDoc::OnEditCopy() {
  if (!DeskHoldsScene(GetCurrentDesk())) return;
  TraceOperation("EditCopy");
  CopyCurrentScene();
}

void CViewDoc::OnEditCut() {
  if (!DeskHoldsScene(GetCurrentDesk())) return;
  TraceOperation("EditCut");
  // The scene goes only once its copy is on the clipboard.
  if (!CopyCurrentScene()) return;
  RemoveDesk(currentDesk);
  SetPathName("empty", false);
  UpdateAllViews(nullptr);
}

void CViewDoc::OnEditPaste() {
  CWaitCursor wait;
  AnnouncedTable table(new CDskTbl);
  std::string failure;
  TraceMessage("Start Pasting Base...\n");
  if (!PasteSceneFromClipboard(*table, clipboardFormat, ClipboardOwner(), failure)) {
    if (!failure.empty()) ShowDocumentError(failure);
    return;
  }
  TraceMessage("End Pasting Base\n");
  if (!ShowNewDesk(currentDesk < 0 ? 0 : currentDesk, std::move(table), Make3DPort(), "Clipboard")) return;
  // A pasted scene has no file of its own.
  g_docFolder.clear();
  g_docFileName.clear();
  dataFile[0] = '\0';
  SetPathName("Untitled", false);
  UpdateAllViews(nullptr);
  if (g_mainWnd && g_view) g_mainWnd->SetActiveView(g_view);
}

void CViewDoc::OnUpdateEditPaste(CCmdUI* ui) { ui->Enable(IsClipboardFormatAvailable(clipboardFormat)); }
