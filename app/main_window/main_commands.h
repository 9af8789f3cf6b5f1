// The main window's command and control ids, and the number of its resources (menu,
// accelerators, the document template's strings).
#pragma once

constexpr unsigned kMainResource = 128;

// Play control.
constexpr unsigned ID_PLAY_STOP = 200;
constexpr unsigned ID_PLAY_NEXT = 201;
constexpr unsigned ID_PLAY_PREVIOUS = 202;
constexpr unsigned ID_PLAY_SEEK_START = 203;
constexpr unsigned ID_PLAY_SEEK_END = 204;
constexpr unsigned ID_PLAY_FORWARD = 205;  // toggles: forward when stopped, else stop
constexpr unsigned ID_PLAY_REWIND = 206;   // toggles: backward when stopped, else stop
// Starts a stopped scene forward and leaves a running play alone (start-up's and a
// load's automatic play).
constexpr unsigned ID_PLAY_AUTO = 207;

constexpr unsigned ID_NET_CONTROL = 213;
constexpr unsigned ID_NOTHING = 6000;

// Bars.
constexpr unsigned ID_VIEW_STATUS_BAR = 4000;
constexpr unsigned ID_VIEW_MAIN_TOOLBAR = 4001;
constexpr unsigned ID_VIEW_PLAY_TOOLBAR = 4002;
constexpr unsigned ID_VIEW_FRAME_BAR = 4003;
constexpr unsigned ID_VIEW_MENU_BAR = 4004;

constexpr unsigned ID_VIEW_FULLSCREEN = 4008;
constexpr unsigned ID_LANGUAGE_REAPPLY = 4009;
constexpr unsigned ID_VIEW_INFO = 4019;

constexpr unsigned ID_WINDOW_SIZE_400 = 31001;
constexpr unsigned ID_WINDOW_SIZE_640 = 31002;
constexpr unsigned ID_WINDOW_SIZE_800 = 31003;

constexpr unsigned ID_LANGUAGE_FIRST = 32101;
constexpr unsigned ID_LANGUAGE_LAST = 32200;
constexpr unsigned ID_RENDER_ENGINE = 32825;
constexpr unsigned ID_ESCAPE = 32826;

// The authoring plug-in's buttons, forwarded to the bus as "MAIN.BUTTON".
constexpr unsigned ID_PLUGIN_BUTTON_FIRST = 33000;
constexpr unsigned ID_PLUGIN_BUTTON_LAST = 33999;

constexpr unsigned ID_SCENE_OPTIONS = 40020;
constexpr unsigned ID_RENDER_OPTIONS = 40021;
constexpr unsigned ID_SCREEN_SETTINGS = 40022;

constexpr unsigned ID_SELECT_SOURCE = 43100;
constexpr unsigned ID_ACQUIRE = 43101;

// Bars and their controls.
constexpr unsigned IDW_STATUS_BAR = 4000;
constexpr unsigned IDW_MAIN_TOOLBAR = 4001;
constexpr unsigned IDW_PLAY_TOOLBAR = 4002;
constexpr unsigned IDW_FRAME_BAR = 4003;
constexpr unsigned IDC_CAMERA_COMBO = 120;
constexpr unsigned IDC_FRAME_SLIDER = 32817;
// The status bar's panes: the window size and the status texts.
constexpr unsigned IDS_WINDOW_SIZE_PANE = 208;
constexpr unsigned IDS_STATUS_PANE = 108;
