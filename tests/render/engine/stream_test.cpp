// The render object as the bus stream "RENDER": the single-letter switches of the render
// settings, the RENDER messages, and the video-memory box.
#include "render/engine/engine_fixture.h"

#include <cstring>
#include <functional>

#include "bus/vxq_manager.h"
#include "vxq/dsk_table.h"
#include "platform/virtual_keys.h"

namespace {

// Registers the render object on a bus of its own, so tests can reach it in two ways: Press hands
// a key message straight to systemMessage, while writePath and the put calls queue a bus message
// that handleMessage delivers.
class StreamTest : public EngineFixture {
 protected:
  StreamTest() {
    EXPECT_EQ(bus.addStream("RENDER", &render, "DLR"), 0);
    // One round before the test body, so that anything pending from the registration is not mixed
    // with the messages a test sends.
    bus.handleMessage();
  }
  ~StreamTest() override {
    // The stream is taken off while the bus still exists; the render object belongs to the base
    // fixture and outlives both. The Ctrl key is released because its state is kept outside the
    // fixture and would reach the next test.
    bus.deleteStream(&render);
    gfx::SetKeyDown(static_cast<int>(VK_CONTROL), false);
  }
  // Sends the message alone and does not mark the key as held. A test that needs Ctrl down sets
  // that through gfx::SetKeyDown.
  int Press(unsigned key) {
    MSG msg{};
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    return render.systemMessage(&msg);
  }
  DWORD DeviceState(D3DRENDERSTATETYPE state) {
    DWORD value = 0xDEAD;
    render.Device()->GetRenderState(state, &value);
    return value;
  }
  VXQManager bus{1 << 16};
};

// The field is reached through a function that returns a reference, so each read sees the current
// setting. The lambdas return std::ref because a plain return would give a copy.
struct KeyCase {
  char key;
  std::function<std::uint32_t&()> field;
};

TEST_F(StreamTest, EachKeyTogglesItsSettingAndEveryKeyTracesOneLine) {
  CreateWindowed(32, 32);
  const KeyCase cases[] = {
      {'A', [] { return std::ref(g_renderSettings.antialias); }},
      {'E', [] { return std::ref(g_renderSettings.sendToExternalTarget); }},
      {'F', [] { return std::ref(g_environmentSettings.fogEnable); }},
      {'N', [] { return std::ref(g_renderSettings.renderOff); }},
      {'P', [] { return std::ref(g_textureSettings.perspectiveCorrect); }},
      {'S', [] { return std::ref(g_renderSettings.specular); }},
      {'X', [] { return std::ref(g_renderSettings.textures); }},
      {'Z', [] { return std::ref(g_renderSettings.zBuffer); }},
  };
  for (const KeyCase& c : cases) {
    // A copy of the value, as the press changes the setting itself. Two presses take 0 to 1 and
    // back to 0, or 1 to 0 and back to 1.
    const std::uint32_t before = c.field();
    EXPECT_EQ(Press(static_cast<unsigned>(c.key)), 0);
    EXPECT_EQ(c.field(), before == 0 ? 1u : 0u) << c.key;
    Press(static_cast<unsigned>(c.key));
    EXPECT_EQ(c.field(), before == 0 ? 0u : 1u) << c.key;
    EXPECT_TRUE(Traced(std::string("ID3DRender::systemMessage WM_KEYDOWN ") + [&] {
      char hex[8];
      // Gives the code in hex and the letter, for instance 41(A), which with its end mark fits the
      // 8 bytes.
      std::snprintf(hex, sizeof hex, "%X(%c)", c.key, c.key);
      return std::string(hex);
    }() + "\n")) << c.key;
  }
  // A toggle is applied at once: Z off reaches the device.
  Press('Z');
  EXPECT_EQ(DeviceState(D3DRENDERSTATE_ZENABLE), 0u);
  g_renderSettings.zBuffer = 7;
  Press('Z');
  EXPECT_EQ(g_renderSettings.zBuffer, 0u) << "any value other than 0 toggles to 0";

  // The trace only grows here, so cutting off its former length leaves the lines of the next two
  // presses.
  const std::string before = Trace();
  Press('B');
  // 0x141 has the low byte 0x41, the letter A. The trace shows the full number, yet antialias is
  // toggled as by a plain A.
  Press(0x141);
  const std::string after = Trace().substr(before.size());
  EXPECT_NE(after.find("WM_KEYDOWN 42(B)\n"), std::string::npos) << after;
  EXPECT_NE(after.find("WM_KEYDOWN 141(A)\n"), std::string::npos) << "the low byte selects: " << after;
  EXPECT_EQ(g_renderSettings.antialias, 1u);
}

TEST_F(StreamTest, WSwitchesSolidAndWireframeAndCtrlKeysDoNothing) {
  CreateWindowed(32, 32);
  struct Step {
    std::uint32_t from, to;
  };
  // Besides the swap of 3 (solid) and 2 (wireframe), this fixes what other values do: 1 goes to 3
  // and 5 goes to 2. The last step leaves 2, which the device is then asked for.
  for (const Step& s : {Step{3, 2}, Step{2, 3}, Step{1, 3}, Step{5, 2}}) {
    g_renderSettings.fillMode = s.from;
    Press('W');
    EXPECT_EQ(g_renderSettings.fillMode, s.to) << s.from;
  }
  EXPECT_EQ(DeviceState(D3DRENDERSTATE_FILLMODE), 2u);

  gfx::SetKeyDown(static_cast<int>(VK_CONTROL), true);
  const std::string before = Trace();
  Press('W');
  Press('Q');
  EXPECT_EQ(g_renderSettings.fillMode, 2u);
  EXPECT_EQ(Trace(), before) << "Ctrl held: not even a trace line";
  EXPECT_TRUE(boxes.empty());
  MSG up{};
  up.message = WM_KEYUP;
  up.wParam = 'W';
  // Ctrl is released before the key-up message is sent, so the message type is the sole reason
  // left for W to do nothing.
  gfx::SetKeyDown(static_cast<int>(VK_CONTROL), false);
  render.systemMessage(&up);
  EXPECT_EQ(g_renderSettings.fillMode, 2u) << "only key presses";
  EXPECT_EQ(render.systemMessage(nullptr), 0);
}

TEST_F(StreamTest, QShowsMemoryUseAndAppliesTheSettings) {
  gfx::World world = gfx::DefaultWorld();
  world.drivers[0].videoMemory = 100u << 20;
  gfx::SetWorld(world);
  // 3000 x 2048 render and Z surfaces take more than 42 MB of video memory, past where
  // used bytes x 100 leaves 32 bits.
  CreateWindowed(3000, 2048);
  // Written to the record behind the engine's back; the device learns of it when Q applies the
  // settings.
  g_renderSettings.fillMode = 2;
  Press('Q');
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Memory Info");
  EXPECT_EQ(boxes[0].flags, MB_ICONWARNING);
  DWORD total = 0, available = 0;
  DDSCAPS2 caps{DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM, 0, 0, 0};
  ASSERT_EQ(render.DirectDraw()->GetAvailableVidMem(&caps, &total, &available), DD_OK);
  const double share = 100.0 * (total - available) / total;
  // Guards the premise of the test: 43 MB is 45088768 bytes, and times 100 that is 4508876800,
  // above the 4294967295 that 32 bits hold.
  ASSERT_GT(total - available, 43u << 20);
  char local[96];
  std::snprintf(local, sizeof local, "Video (local) memory usage: %u/100Mb (%0.0f%%)", (total - available) >> 20,
                share);
  // The label "Video (local) memory usage: " is 28 characters long, so local + 28 starts at the
  // numbers, and the texture line is expected to repeat them.
  EXPECT_EQ(boxes[0].text, std::string("Texture memory usage: ") + (local + 28) + "\n" + local +
                               "\nVideo (system) memory usage: 0/0Mb (0%)");
  EXPECT_EQ(DeviceState(D3DRENDERSTATE_FILLMODE), 2u) << "Q applies the settings too";
}

TEST_F(StreamTest, MipMapMessageSetsTheRecordAndOthersAreIgnored) {
  CreateWindowed(32, 32);
  struct Case {
    const char* path;
    std::uint8_t value;
    std::uint32_t expected;
  };
  // The cases build on each other. The second leaves the setting at 1, and the remaining ones send
  // 0 under a path that differs in case or name, so a 1 that survives shows they were ignored.
  for (const Case& c : {Case{"RENDER.MIPMAP", 0, 0}, Case{"RENDER.MIPMAP", 1, 1}, Case{"render.MIPMAP", 0, 1},
                        Case{"RENDER.mipmap", 0, 1}, Case{"RENDER.OTHER", 0, 1}}) {
    ASSERT_EQ(bus.writePath(c.path), 0);
    bus.putByte(c.value);
    bus.handleMessage();
    EXPECT_EQ(g_textureSettings.mipMapping, c.expected) << c.path << " " << int(c.value);
  }
}

TEST_F(StreamTest, MorphGoesToGroupZeroAndWithoutAGroupReadsNothing) {
  CreateWindowed(32, 32);
  // No group: the payload stays unread, so the bus sees no complaint and nothing is traced.
  const std::string before = Trace();
  // The payload order is two names and then a float, the same in both halves of the test, so that
  // the group is what makes the difference.
  ASSERT_EQ(bus.writePath("RENDER.MORPH"), 0);
  bus.putString("Box");
  bus.putString("Ball");
  bus.putFloat(2.0f);
  bus.handleMessage();
  EXPECT_EQ(Trace(), before);

  // A group whose one mesh has neither name: the morph fails.
  CDskTbl table;
  ASSERT_EQ(table.Init(4, 4), 1);
  object cube{};
  std::strcpy(cube.name, "Cube");
  ASSERT_EQ(render.InitGroup(0, &table), 0);
  ASSERT_EQ(render.InitMeshes(0, &cube, 1), 0);
  // Set to a stale value so that the 0 below shows the handler ran and cleared the record, unlike
  // a message that was passed over.
  g_renderLastError.code = 5;
  ASSERT_EQ(bus.writePath("RENDER.MORPH"), 0);
  bus.putString("Box");
  bus.putString("Ball");
  bus.putFloat(2.0f);
  bus.handleMessage();
  EXPECT_EQ(g_renderLastError.code, 0) << "a failed morph is only traced";
  EXPECT_EQ(LastText(), "");
}

}  // namespace
