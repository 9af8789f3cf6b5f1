// Templates and control ids of the Scene Options pages (the program's resource file).
#pragma once

// Templates are numbered apart from the controls. Control ids repeat between pages, so one has a
// meaning only together with its page: 1115 is a near value, a vertex count and a spin button.
constexpr unsigned IDD_CAMERAS_PAGE = 6002;
constexpr unsigned IDD_OBJECTS_PAGE = 148;
constexpr unsigned IDD_NODES_PAGE = 6004;
constexpr unsigned IDD_TIMING_PAGE = 147;

// Cameras.
constexpr int IDC_CAMERA_LIST = 1111;
constexpr int IDC_CAMERA_NAME = 1112;
constexpr int IDC_CAMERA_SET_CURRENT = 1113;
constexpr int IDC_CAMERA_FOV = 1114;
// 1117 and 1120 leave a gap, unlike the other radio pairs here; DDX_RadioPair takes two separate
// ids for such a case.
constexpr int IDC_NEAR_AUTO = 1117;
constexpr int IDC_NEAR_MANUAL = 1120;
constexpr int IDC_NEAR_VALUE = 1115;
constexpr int IDC_FAR_AUTO = 1121;
constexpr int IDC_FAR_MANUAL = 1122;
constexpr int IDC_FAR_VALUE = 1123;
constexpr int IDC_FOG_NEAR = 1133;
constexpr int IDC_FOG_FAR = 1136;

// Objects.
constexpr int IDC_OBJECT_LIST = 1111;
constexpr int IDC_OBJECT_NAME = 1119;
constexpr int IDC_OBJECT_FACES = 1113;
constexpr int IDC_OBJECT_VERTICES = 1115;
constexpr int IDC_FORCE_FILL = 1116;
constexpr int IDC_FILL_SOLID = 1006;  // then Wireframe 1007, Point 1008

// Nodes.
constexpr int IDC_NODE_TREE = 1142;
constexpr int IDC_NODE_NAME = 1139;
constexpr int IDC_LIST_NO_DUMMY = 1145;
constexpr int IDC_LIST_NO_LIGHTS = 1146;
constexpr int IDC_LIST_NO_CAMERAS = 1147;
constexpr int IDC_LIST_NO_OBJECTS = 1148;
constexpr int IDC_NODE_SINGLE = 1143;  // then Subtree 1144
constexpr int IDC_NODE_SUBTREE = 1144;
constexpr int IDC_NODE_HIDE = 1149;
constexpr int IDC_NODE_NO_CLIP = 1117;
constexpr int IDC_NODE_FIXED_PRIORITY = 1118;
constexpr int IDC_NODE_DISTANCE = 1121;
constexpr int IDC_NODE_RADIUS = 1123;
constexpr unsigned IDB_NODE_IMAGES = 125;

// Timing.
constexpr int IDC_RATE_CHECK = 1020;
// The Timing page passes this id alone to DDX_Radio and gets 0 for it and 1 for Custom.
constexpr int IDC_RATE_DEFAULT = 1112;  // then Custom 1113
constexpr int IDC_RATE_CUSTOM = 1113;
constexpr int IDC_RATE_FPS = 1023;
constexpr int IDC_RATE_SPIN = 1115;
constexpr int IDC_TIMING_CLIP = 1141;
