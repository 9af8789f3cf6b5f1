/*
 * Raises range ends that lie before their starts, and compares with the values as read to report a
 * change.
 */
#include "app/scene_options/clip_checks.h"

#include "platform/message_box.h"
#include "ui/wnd.h"

namespace {

void Warn(CWnd* owner, const char* text) {
  ShowMessageBox(owner ? owner->GetSafeHwnd() : nullptr, text, "WARNING", MB_OK | MB_ICONWARNING);
}

}  // namespace

bool CorrectCameraValues(CameraValues& values, CWnd* owner) {
  const CameraValues read = values;
  if (values.nearValue == 0) values.nearValue = 1;
  // The near plane is corrected first because the far one is measured against it: manual planes 0
  // and 0.5 become 1 and 1.
  if (values.nearManual == 1 && values.farManual == 1 && values.farValue < values.nearValue) {
    values.farValue = values.nearValue;
    Warn(owner, "Far Clip Plane must be greater than Near!");
  }
  if (values.fogFar < values.fogNear) {
    values.fogFar = values.fogNear;
    Warn(owner, "Far Fog Range must be greater than Near!");
  }
  return values.nearValue != read.nearValue || values.farValue != read.farValue || values.fogFar != read.fogFar;
}
