/*
 * Checks the conversions from X key and mouse data to the parameters of Windows messages, with no
 * window or display. One test maps keysyms to virtual keys, one looks at the bits of a key
 * message's lParam, and one packs mouse data and unpacks it again to show that signs survive.
 */
#include "ui/key_mapping.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

TEST(KeyMapping, KeysymsGiveTheirVirtualKeys) {
  struct Case {
    std::uint32_t keysym;
    std::uint32_t vk;
  };
  // Both letter cases give the capital's code, and a shifted sign gives its key: '!' is '1'.
  // Keypad digits and keypad arrows differ, and a keysym with no virtual key gives 0.
  const Case cases[] = {
      {XK_a, 'A'},           {XK_Z, 'Z'},           {XK_7, '7'},
      {XK_exclam, '1'},      {XK_KP_0, 96},         {XK_KP_8, 104},
      {XK_KP_Up, VK_UP},     {XK_KP_Home, VK_HOME}, {XK_KP_Begin, VK_CLEAR},
      {XK_KP_Insert, VK_INSERT}, {XK_KP_Add, 107},  {XK_KP_Subtract, 109},
      {XK_KP_Multiply, 106}, {XK_KP_Divide, 111},   {XK_KP_Decimal, 110},
      {XK_KP_Enter, VK_RETURN}, {XK_Up, VK_UP},     {XK_Prior, VK_PRIOR},
      {XK_grave, 192},       {XK_asciitilde, 192},  {XK_semicolon, VK_OEM_1},
      {XK_minus, VK_OEM_MINUS}, {XK_F1, VK_F1},     {XK_F12, VK_F12},
      {XK_Escape, VK_ESCAPE}, {XK_Return, VK_RETURN}, {XK_space, VK_SPACE},
      {XK_Shift_R, VK_SHIFT}, {XK_Control_L, VK_CONTROL}, {XK_Alt_L, VK_MENU},
      {XK_Delete, VK_DELETE}, {XK_ISO_Left_Tab, VK_TAB}, {XK_adiaeresis, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyFromKeysym(c.keysym), c.vk) << std::hex << "keysym 0x" << c.keysym;
  }
}

TEST(KeyMapping, KeyMessageBitsFollowTransitionAndExtendedKeys) {
  // X keycode 38 is the A key: kernel code 30, the PC scan code of A.
  EXPECT_EQ(KeyMessageLParam(38, XK_a, false, false), 0x001E0001);
  // The low word is the repeat count 1 and 0x1E is scan code 30; bit 30 says the key was already
  // down.
  EXPECT_EQ(KeyMessageLParam(38, XK_a, false, true), 0x401E0001);  // auto-repeat
  // A release sets bit 31 as well; the cast compares the low 32 bits without regard to sign.
  EXPECT_EQ(static_cast<std::uint32_t>(KeyMessageLParam(38, XK_a, true, true)), 0xC01E0001u);
  // Bit 24 marks an extended key: the separate Up arrow has it, the keypad's does not.
  EXPECT_TRUE(KeyMessageLParam(111, XK_Up, false, false) & (1 << 24));
  EXPECT_FALSE(KeyMessageLParam(80, XK_KP_Up, false, false) & (1 << 24));
}

TEST(KeyMapping, MousePackingKeepsSignsAndFlags) {
  EXPECT_EQ(MouseKeyFlags({true, false, true, true, false}), MK_LBUTTON | MK_MBUTTON | MK_SHIFT);
  // -5 is packed as 0xFFFB and has to be widened with its sign, or it would come back as 65531.
  const POINT p = PointFromLParam(PointLParam(-5, 300));
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(p.y, 300);
  // -240 is two wheel notches of 120 towards the user, kept as 0xFF10 in the high word.
  const WPARAM wheel = WheelWParam(MK_CONTROL, -240);
  EXPECT_EQ(LOWORD(wheel), MK_CONTROL);
  EXPECT_EQ(static_cast<std::int16_t>(HIWORD(wheel)), -240);
}
