// Makers of freshly created scene records with the defaults every creator shares.
#pragma once

#include <cstdint>
#include <string_view>

#include "vxq/scene_records.h"

// A node: zeroed, kind dummy, every link none, name cut to 40 characters.
node MakeNode(std::string_view name);
// A node's run-time state: zeroed, scale 1, base, world and local the identity.
nodestate MakeNodeState();
// A mesh record: zeroed with every entry none.
object MakeObject();
// A camera as a scene's camera list makes it: zeroed, fov 45, node and target none.
camera MakeCamera(std::string_view name);
// Binds a camera record to its node: near clip 1, far clip automatic, fog range 1 to
// 10000, no manual clip flags, no target.
void TakeCamera(camera& record, std::uint16_t nodeIndex, std::string_view name);
// A light: zeroed, on, intensity 1, white, no node, no target (a point light).
light MakeLight(std::string_view name);
// A material: zeroed, flags 2, diffuse and specular white, 8 bits per pixel, one frame,
// period 50, every entry none.
CMtl MakeMaterial(std::string_view name);
// The background material: a material with diffuse 150 grey and the background flag.
CMtl MakeBackgroundMaterial(std::string_view name);
