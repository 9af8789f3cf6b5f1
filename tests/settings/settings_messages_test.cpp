// The "vxq" sections: posted on the bus after the file was read, as the caller's sender,
// and from a scene's file only what a scene may send.
#include <gtest/gtest.h>

#include "bus/bus_fixture.h"
#include "settings/settings_messages.h"
#include "settings_test_support.h"

namespace {

using Paths = std::vector<std::string>;

const std::string kFixture = std::string(VXQ_SETTINGS_TEST_DATA) + "/room.cfg";

class SettingsMessages : public BusFixture {
 protected:
  SettingsMessages() {
    RestoreDefaultSettings();
    // The recorder joins the bus before any text is applied, so it hears every message the tests
    // cause to be delivered.
    recorder = new RecordingStream;
    EXPECT_EQ(bus.addStream("REC", recorder), 0);
  }
  ~SettingsMessages() override { RestoreDefaultSettings(); }

  // Reads the fixture from inside a stream's onMessage, as the FILE stream does.
  void readFromStream(SettingsSource source) {
    auto* file = new RecordingStream;
    file->hook = [source](RecordingStream& self) {
      // Messages also reach streams they are not addressed to, as the recorder's copy of FILE.LOAD
      // shows. Reading only on the first message keeps the posted ones from starting another read.
      if (self.received.size() == 1)
        ReadSettingsFile(kFixture.c_str(), nullptr, source, self.manager);
      return 0;
    };
    ASSERT_EQ(bus.addStream("FILE", file), 0);
    post(bus, ":FILE.LOAD", "room.vxq");
    bus.handleMessage();
    // Drops the recorder's copy of the FILE.LOAD that started the read, so that index 0 is the
    // first message from the file.
    recorder->received.erase(recorder->received.begin());
  }

  // Applying the text only posts the messages; handleMessage delivers them. The result holds
  // everything recorded so far, so a caller with several texts must clear the list between them.
  std::vector<std::string> pathsFromScene(const std::string& text) {
    ApplySettingsText("[vxq]\n" + text, SettingsSource::kScene, &bus);
    bus.handleMessage();
    return recorder->paths();
  }

  VXQManager bus{4096};
  RecordingStream* recorder = nullptr;
};

TEST_F(SettingsMessages, ProgramFilePostsEveryItemAsTheCallersSender) {
  readFromStream(SettingsSource::kProgram);
  EXPECT_EQ(recorder->paths(), (Paths{"DATA.NODE.Door.HIDE", "DATA.MATERIAL.Wood.ROTATE",
                                      "RENDER.MIPMAP", "MAIN.EXIT"}));
  // REC joined the bus first and FILE second, so sender 2 is the stream whose onMessage did the
  // reading.
  for (const Received& r : recorder->received) EXPECT_EQ(r.sender, 2) << r.path;
  // The number 1 travels as a four-byte integer with its lowest byte first.
  EXPECT_EQ(recorder->received[0].payload, Bytes({1, 0, 0, 0}));
  EXPECT_EQ(recorder->received[2].payload, StringPayload("on"));
}

TEST_F(SettingsMessages, SceneFilePostsOnlySceneMessages) {
  readFromStream(SettingsSource::kScene);
  EXPECT_EQ(recorder->paths(),
            (Paths{"DATA.NODE.Door.HIDE", "DATA.MATERIAL.Wood.ROTATE", "RENDER.MIPMAP"}));
  // A refused message is not delivered, but it is named in the trace.
  EXPECT_NE(trace().find("MAIN.EXIT not allowed"), std::string::npos);
}

// The rule is tested on the full path, not on the text of the line. After "DATA", the line
// "NODE.x.HIDE" becomes DATA.NODE.x.HIDE and passes, while "..MAIN.EXIT" climbs out of DATA and is
// refused as MAIN.EXIT. From DATA.NODE it takes three dots to get out. A line with a value leaves
// the context alone: SELF still lands under Wood after the refused MAPNAME. A leading colon starts
// again from the root.
TEST_F(SettingsMessages, SceneRuleFollowsThePathContext) {
  const struct {
    const char* text;
    Paths delivered;
  } cases[] = {
      {"DATA\nNODE.x.HIDE = 1\n", {"DATA", "DATA.NODE.x.HIDE"}},
      {"MAIN\nEXIT = 0\n", {}},
      {"DATA\n..MAIN.EXIT = 0\n", {"DATA"}},
      {"DATA\nNODE\n...MAIN.ATTACH = 0x1234\n", {"DATA", "DATA.NODE"}},
      {"MAIN.WINDOW.VIEW = 1\nDATA.NODE.x.HIDE = 1\n", {"DATA.NODE.x.HIDE"}},
      {"main.exit\nfile.load = \"/etc/passwd\"\n", {}},
      {"DATA.ENVIRONMENT.MAP = \"/tmp/x.bmp\"\nSYS.WAIT = w\nPORT.X = 1\n", {}},
      {"DATA.MATERIAL.Wood\nMAPNAME = \"/etc/x.bmp\"\nSELF = 1\n",
       {"DATA.MATERIAL.Wood", "DATA.MATERIAL.Wood.SELF"}},
      {"data.node.x.HIDE = 1\nTRACK.UNDO.SAVE\n:CONTROL.UP = 1\n",
       {"data.node.x.HIDE", "TRACK.UNDO.SAVE", "CONTROL.UP"}},
  };
  for (const auto& c : cases) {
    recorder->received.clear();
    EXPECT_EQ(pathsFromScene(c.text), c.delivered) << c.text;
  }
}

// Names are compared by whole segments and without regard to case, so DATABASE does not pass as
// DATA, and MAPPING is not caught as MAP. MAPNAME is refused behind a material's name, even with
// more segments after it, but directly under DATA.MATERIAL it passes. MAP and SAVE are refused in
// both places. These limits belong to materials: the same MAP under DATA.NODE is allowed.
TEST_F(SettingsMessages, SceneMessagePaths) {
  const struct {
    const char* path;
    bool allowed;
  } cases[] = {
      {"DATA.NODE.Door.HIDE", true}, {"Render.MIPMAP", true},    {"DATA", true},
      {"DATABASE.X", false},         {"MAIN.EXIT", false},       {"MAIN.ATTACH", false},
      {"FILE.SAVE", false},          {"SYS.EVENT", false},       {"data.environment.map", false},
      {"DATA.ENVIRONMENT.MAPPING", true}, {"", false},
      {"DATA.MATERIAL.Wood.MAPNAME", false}, {"data.material.x.mapname.more", false},
      {"DATA.MATERIAL.MAPNAME", true},       {"DATA.MATERIAL.Wood.AMBIENT", true},
      // The live edits that load and write texture pictures, under names with dots too.
      {"DATA.MATERIAL.Wood.MAP", false},     {"data.material.wood.save", false},
      {"DATA.MATERIAL.a.b.MAP", false},      {"DATA.MATERIAL.a.b.MAPNAME", false},
      {"DATA.MATERIAL.MAP", false},          {"DATA.MATERIAL.SAVE", false},
      {"DATA.MATERIAL.Wood.MAPPING", true},  {"DATA.NODE.Wood.MAP", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSceneMessageAllowed(c.path), c.allowed) << c.path;
}

}  // namespace
