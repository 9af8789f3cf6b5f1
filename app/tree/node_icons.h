// Which scene nodes the tree window shows and with which of its 16 icons: icons 0 to 7
// stand for the node kinds, 8 to 15 for the same kinds marked hidden.
#pragma once

#include "vxq/scene_records.h"

// The icon of the "NODE" item, of every message path item and of other shown nodes.
constexpr int kOtherItemIcon = 7;
// A hidden node's icon is its kind's icon plus this.
constexpr int kHiddenIconOffset = 8;

// A mesh (kind 1 or 8 with a link), a camera, a light, a dummy, a terrain or the root;
// any other node (a target, an object without a link) is left out with its subtree.
bool IsShownNode(const node& n);
// The node's kind icon (0 to 7), plus kHiddenIconOffset when it is hidden.
int NodeIcon(const node& n);
// `icon` with the hidden mark set or cleared.
int IconWithHiddenMark(int icon, bool hidden);
