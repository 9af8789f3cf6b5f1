/*
 * Builds the render object on first call and returns it thereafter.
 */
#include "Render/Direct3D/d3d_render.h"

ID3DRender& PluginRender() {
  static ID3DRender render;
  return render;
}
