/*
 * Translates X keyboard and mouse input into the words that window messages carry, and unpacks
 * coordinates again. A keysym becomes a virtual key by range arithmetic first and the kKeys table
 * second, while kExtended decides separately whether the key counts as extended. KeyMessageLParam
 * joins that answer to the scan code and the up, down and Alt bits. The functions keep no state
 * and need no call order, so the caller has to say what was down before.
 */
#include "ui/key_mapping.h"

#include <X11/keysym.h>

namespace {

struct KeyPair {
  std::uint32_t keysym;
  std::uint32_t vk;
};

// Keys of the US layout whose keysym is not their virtual key, unshifted and shifted.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},      {XK_Pause, VK_PAUSE},       {XK_Scroll_Lock, VK_SCROLL},
    {XK_Escape, VK_ESCAPE},      {XK_Delete, VK_DELETE},     {XK_Home, VK_HOME},
    {XK_Left, VK_LEFT},          {XK_Up, VK_UP},             {XK_Right, VK_RIGHT},
    {XK_Down, VK_DOWN},          {XK_Prior, VK_PRIOR},       {XK_Next, VK_NEXT},
    {XK_End, VK_END},            {XK_Begin, VK_CLEAR},       {XK_Select, VK_SELECT},
    {XK_Print, VK_SNAPSHOT},     {XK_Execute, VK_EXECUTE},   {XK_Insert, VK_INSERT},
    {XK_Menu, VK_APPS},          {XK_Help, VK_HELP},         {XK_Num_Lock, VK_NUMLOCK},
    {XK_Break, VK_CANCEL},       {XK_space, VK_SPACE},
    // Keypad without NumLock: the navigation keys.
    {XK_KP_Space, VK_SPACE},     {XK_KP_Tab, VK_TAB},        {XK_KP_Enter, VK_RETURN},
    {XK_KP_Home, VK_HOME},       {XK_KP_Left, VK_LEFT},      {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},     {XK_KP_Down, VK_DOWN},      {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},       {XK_KP_End, VK_END},        {XK_KP_Begin, VK_CLEAR},
    {XK_KP_Insert, VK_INSERT},   {XK_KP_Delete, VK_DELETE},
    // Keypad operators (with and without NumLock).
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD},      {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE},
    // Modifiers: the key messages carry the generic codes.
    {XK_Shift_L, VK_SHIFT},      {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},  {XK_Alt_L, VK_MENU},        {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},        {XK_Meta_R, VK_MENU},       {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Caps_Lock, VK_CAPITAL},  {XK_Super_L, VK_LWIN},      {XK_Super_R, VK_RWIN},
    // Punctuation of the US layout.
    {XK_semicolon, VK_OEM_1},    {XK_colon, VK_OEM_1},       {XK_equal, VK_OEM_PLUS},
    {XK_plus, VK_OEM_PLUS},      {XK_comma, VK_OEM_COMMA},   {XK_less, VK_OEM_COMMA},
    {XK_minus, VK_OEM_MINUS},    {XK_underscore, VK_OEM_MINUS}, {XK_period, VK_OEM_PERIOD},
    {XK_greater, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2},       {XK_question, VK_OEM_2},
    {XK_grave, VK_OEM_3},        {XK_asciitilde, VK_OEM_3},  {XK_dead_grave, VK_OEM_3},
    {XK_bracketleft, VK_OEM_4},  {XK_braceleft, VK_OEM_4},   {XK_backslash, VK_OEM_5},
    {XK_bar, VK_OEM_5},          {XK_bracketright, VK_OEM_6}, {XK_braceright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7},   {XK_quotedbl, VK_OEM_7},
    // Shifted digits of the US layout.
    {XK_exclam, '1'},            {XK_at, '2'},               {XK_numbersign, '3'},
    {XK_dollar, '4'},            {XK_percent, '5'},          {XK_asciicircum, '6'},
    {XK_ampersand, '7'},         {XK_asterisk, '8'},         {XK_parenleft, '9'},
    {XK_parenright, '0'},
};

// Listed by keysym, not by virtual key, because XK_Home and XK_KP_Home both give VK_HOME and only
// the first is extended. A key left out here is sent without bit 24.
constexpr std::uint32_t kExtended[] = {
    XK_Home,     XK_Left,      XK_Up,     XK_Right,  XK_Down,     XK_Prior,  XK_Next,
    XK_End,      XK_Insert,    XK_Delete, XK_KP_Enter, XK_KP_Divide, XK_Control_R, XK_Alt_R,
    XK_ISO_Level3_Shift, XK_Super_L, XK_Super_R, XK_Menu, XK_Num_Lock, XK_Print,
};

}  // namespace

// Ranges that run in step with the virtual keys are computed; the rest is a linear search of
// kKeys. A pair added there for a keysym inside one of these ranges would never be reached.
std::uint32_t VirtualKeyFromKeysym(std::uint32_t keysym) {
  // Both cases of a letter give the capital's code: XK_a is 0x61, so 0x61 - 0x61 + 0x41 = 0x41.
  if (keysym >= XK_a && keysym <= XK_z) return keysym - XK_a + 'A';
  if (keysym >= XK_A && keysym <= XK_Z) return keysym;
  if (keysym >= XK_0 && keysym <= XK_9) return keysym;
  // Keypad digits stay apart from the main row: XK_KP_7 gives VK_NUMPAD0 + 7, while XK_7 has
  // already returned '7'.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return VK_NUMPAD0 + (keysym - XK_KP_0);
  if (keysym >= XK_F1 && keysym <= XK_F24) return VK_F1 + (keysym - XK_F1);
  if (keysym >= XK_KP_F1 && keysym <= XK_KP_F4) return VK_F1 + (keysym - XK_KP_F1);
  for (const KeyPair& key : kKeys) {
    if (key.keysym == keysym) return key.vk;
  }
  return 0;
}

bool IsExtendedKeysym(std::uint32_t keysym) {
  for (std::uint32_t extended : kExtended) {
    if (extended == keysym) return true;
  }
  return false;
}

// For example, keycode 38 pressed for the first time, not extended and without Alt, has scan code
// 38 - 8 = 0x1E and gives 0x001E0001; its release gives 0xC01E0001.
LPARAM KeyMessageLParam(std::uint32_t xKeycode, std::uint32_t keysym, bool keyUp, bool wasDown,
                        bool altDown) {
  std::uint32_t bits = 1;  // repeat count
  // A keycode below 8 leaves the scan code 0, as the unsigned subtraction would wrap.
  if (xKeycode >= 8) bits |= ((xKeycode - 8) & 0xFF) << 16;
  if (IsExtendedKeysym(keysym)) bits |= 1u << 24;
  if (altDown) bits |= 1u << 29;
  if (wasDown || keyUp) bits |= 1u << 30;
  if (keyUp) bits |= 1u << 31;
  // The step through the signed 32-bit type makes bit 31 the sign, so a key-up lParam is negative
  // in a wider LPARAM too.
  return static_cast<LPARAM>(static_cast<std::int32_t>(bits));
}

std::uint32_t MouseKeyFlags(const MouseState& state) {
  std::uint32_t flags = 0;
  if (state.left) flags |= MK_LBUTTON;
  if (state.right) flags |= MK_RBUTTON;
  if (state.middle) flags |= MK_MBUTTON;
  if (state.shift) flags |= MK_SHIFT;
  if (state.control) flags |= MK_CONTROL;
  return flags;
}

LPARAM PointLParam(int x, int y) {
  // Without the mask, a negative x would set the bits of y as well; x = -1, y = 5 packs to
  // 0x0005FFFF. Values outside -32768 to 32767 lose their high bits.
  const std::uint32_t packed = (static_cast<std::uint32_t>(x) & 0xFFFF) |
                               ((static_cast<std::uint32_t>(y) & 0xFFFF) << 16);
  return static_cast<LPARAM>(static_cast<std::int32_t>(packed));
}

POINT PointFromLParam(LPARAM lParam) {
  // The signed 16-bit casts bring negative coordinates back: 0xFFFF reads as -1, not 65535.
  return POINT{static_cast<std::int16_t>(lParam & 0xFFFF),
               static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
}

WPARAM WheelWParam(std::uint32_t keyFlags, int delta) {
  // A delta of -120 becomes 0xFF88 in the high word, so a reader must turn HIWORD back into a
  // signed 16-bit value to see the direction.
  return MAKEWPARAM(static_cast<std::uint16_t>(keyFlags),
                    static_cast<std::uint16_t>(static_cast<std::int16_t>(delta)));
}
