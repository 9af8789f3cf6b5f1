/*
 * Builds the four option pages on one desk, runs them in a modal sheet and remembers the active
 * page after OK. Pages and sheet are locals, so they last for this one call.
 */
#include "app/scene_options/scene_options_sheet.h"

#include "app/dialogs/dialog_resources.h"
#include "app/scene_options/cameras_page.h"
#include "app/scene_options/nodes_page.h"
#include "app/scene_options/objects_page.h"
#include "app/scene_options/timing_page.h"
#include "platform/message_box.h"
#include "ui/resources.h"

namespace {

// The page the sheet opens on: the active one of the last run ended with OK.
int g_sceneOptionsPage = 0;

}  // namespace

std::intptr_t RunSceneOptions(CWnd* owner, CDskTbl* desk) {
  if (!desk || desk->Records<node>(desk->nodeEntry).empty()) return IDCANCEL;
  ResourceScope resources(DialogResources());
  CCamerasPage cameras(desk);
  CObjectsPage objects(desk);
  CNodesPage nodes(desk);
  CTimingPage timing(desk);
  CPropertySheet sheet("Scene Options", owner, static_cast<unsigned>(g_sceneOptionsPage));
  // The remembered index follows this order: 0 cameras, 1 objects, 2 nodes, 3 timing.
  sheet.AddPage(&cameras);
  sheet.AddPage(&objects);
  sheet.AddPage(&nodes);
  sheet.AddPage(&timing);
  const std::intptr_t answer = sheet.DoModal();
  if (answer == IDOK) g_sceneOptionsPage = sheet.GetActiveIndex();
  return answer;
}
