#include "app/control/control_cursors.h"

#include "ui/cursor_resources.h"

#include "app/control/cursors/cur_cross.xpm"
#include "app/control/cursors/cur_drag.xpm"
#include "app/control/cursors/cur_lr.xpm"

void AddControlCursors() {
  // Each picture is 32 x 32 with its point of action at the centre.
  AddCursorResource({"CUR_CROSS", cur_cross_xpm, 15, 15});
  AddCursorResource({"CUR_DRAG", cur_drag_xpm, 15, 15});
  AddCursorResource({"CUR_LR", cur_lr_xpm, 15, 15});
}
