// The main window's play control: the current scene's animation frame, the play state,
// the frame slider and the camera list.
#include <cmath>
#include <cstring>

#include "app/document/view_doc.h"
#include "app/main_window/main_commands.h"
#include "app/main_window/main_wnd.h"
#include "app/view/view_wnd.h"
#include "scene/bridge/scene_bridge.h"

namespace {

CDskTbl* CurrentScene() { return g_doc ? g_doc->GetCurrentDesk() : nullptr; }

// The current scene's animation frame record, or null.
timeline* CurrentTimeline() {
  // Gives a pointer into the scene table itself, so writing through it changes the scene. Callers
  // must handle null, which stands for no document, no scene or no record.
  CDskTbl* desk = CurrentScene();
  if (!desk) return nullptr;
  const std::span<timeline> records = desk->Records<timeline>(desk->timelineEntry);
  return records.empty() ? nullptr : &records.front();
}

bool RendersFullscreen() { return g_render && g_render->IsValid() && g_render->IsFullscreen(); }

void MarkViewChanged() {
  if (g_view) g_view->Redraw();
}

}  // namespace

// Wraps the whole part of the frame into the range of `lastFrame` and then adds the fraction. With
// lastFrame 100, frame 105.5 becomes 5.5 and gives 5, and frame -3 becomes 97. Zero and non-finite
// input return early, as neither the remainder nor the conversion to int would be defined.
int FrameSliderPosition(float frame, int lastFrame) {
  if (lastFrame == 0 || !std::isfinite(frame)) return 0;
  const float whole = std::trunc(frame);
  float wrapped = std::fmod(whole, static_cast<float>(lastFrame));
  if (wrapped < 0) wrapped += static_cast<float>(std::abs(lastFrame));
  return static_cast<int>(wrapped + (frame - whole));
}

void CMainWnd::OnPlay(unsigned id) {
  MarkViewChanged();
  timeline* frames = CurrentTimeline();
  switch (id) {
    case ID_PLAY_STOP:
      g_playState = 0;
      break;
    case ID_PLAY_NEXT:
      // Steps are not limited to the scene's range; FrameSliderPosition wraps the result for the
      // slider.
      if (frames) frames->frame += 1.0f;
      break;
    case ID_PLAY_PREVIOUS:
      if (frames) frames->frame -= 1.0f;
      break;
    case ID_PLAY_SEEK_START:
      if (frames) frames->frame = frames->firstFrame;
      break;
    case ID_PLAY_SEEK_END:
      if (frames) frames->frame = frames->lastFrame;
      break;
    case ID_PLAY_FORWARD:
      // Forward and rewind start play just from a stop. Pressed while playing in either direction
      // they stop it, so going from -1 to 1 takes two presses.
      g_playState = g_playState == 0 ? 1 : 0;
      break;
    case ID_PLAY_REWIND:
      g_playState = g_playState == 0 ? -1 : 0;
      break;
    default:
      return;
  }
  UpdateFrameSlider();
}

void CMainWnd::OnAutoPlay() {
  // The test is needed because the forward command would stop a scene that is already playing.
  if (g_playState == 0) OnPlay(ID_PLAY_FORWARD);
}

void CMainWnd::OnUpdatePlay(CCmdUI* ui) {
  if (RendersFullscreen()) return;
  switch (ui->m_nID) {
    case ID_PLAY_STOP:
      ui->SetCheck(g_playState == 0);
      break;
    case ID_PLAY_FORWARD:
      ui->SetCheck(g_playState == 1);
      break;
    case ID_PLAY_REWIND:
      ui->SetCheck(g_playState == -1);
      break;
    default:
      // The remaining commands of the range, the steps and seeks, are open just while play is
      // stopped.
      ui->Enable(g_playState == 0);
      break;
  }
}

void CMainWnd::UpdateFrameSlider() {
  const timeline* frames = CurrentTimeline();
  if (!frames || !frameSlider.GetSafeHwnd()) return;
  // The range is set again just when the scene's frame count differs from it.
  if (frameSlider.GetRangeMin() != 0 || frameSlider.GetRangeMax() != frames->frameCount) {
    frameSlider.SetRange(0, frames->frameCount);
  }
  // In full screen the range is still kept up to date, but the position is left alone.
  if (RendersFullscreen()) return;
  const int position = FrameSliderPosition(frames->frame, frames->lastFrame);
  if (position != frameSlider.GetPos()) frameSlider.SetPos(position);
}

void CMainWnd::UpdateCameraList() {
  if (!cameraCombo.GetSafeHwnd()) return;
  // Emptied before the scene is looked up, so having no scene leaves an empty list.
  cameraCombo.ResetContent();
  CDskTbl* desk = CurrentScene();
  if (!desk) return;
  for (const camera& record : desk->Records<camera>(desk->cameraEntry)) {
    // The length is bounded by the field's size, because a name that fills the field has no
    // terminator.
    cameraCombo.AddString(std::string(record.name, strnlen(record.name, sizeof record.name)));
  }
  // Entries are added in record order, which lets the scene's camera number serve as the list
  // index.
  cameraCombo.SetCurSel(desk->view.currentCamera);
}

void CMainWnd::OnCameraCloseUp() {
  CDskTbl* desk = CurrentScene();
  if (!desk) return;
  const int selected = cameraCombo.GetCurSel();
  // A list without a selection reports a negative index, which becomes camera 0.
  desk->view.currentCamera = static_cast<std::uint16_t>(selected < 0 ? 0 : selected);
  MarkViewChanged();
}
