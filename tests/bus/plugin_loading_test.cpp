// Loading stream plug-ins by library file name.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "bus_fixture.h"

namespace {

using Paths = std::vector<std::string>;

// Each test loads real libraries from its own folder and then checks three things: what the
// recorder received, what was traced or shown in a box, and whether the library is still in the
// process.
class PluginLoading : public BusFixture {
 protected:
  void SetUp() override {
    // The plug-ins are looked up beside the program, which for these tests is the
    // private folder of ScopedTestHome.
    for (const char* name : {"bus_test_echo.dlf", "bus_test_noexport.dlf", "bus_test_badinit.dlf"}) {
      // copy_file throws if the target exists, so the folder must be new for each test. No
      // separator is added before the name, so ProgramFolder must end with one.
      std::filesystem::copy_file(std::string(VXQ_BUS_PLUGIN_DIR) + "/" + name, home.ProgramFolder() + name);
    }
    ASSERT_EQ(bus.addStream("REC", rec), 0);
  }

  // RTLD_NOLOAD gives a handle only if the library is already loaded, so asking doesn't load it.
  // The handle still counts as a reference; without the dlclose the library would stay loaded and
  // later checks would fail.
  bool loaded(const std::string& file) const {
    void* handle = dlopen((home.ProgramFolder() + file).c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  }

  VXQManager bus{4096};
  RecordingStream* rec = new RecordingStream;
};

}  // namespace

TEST_F(PluginLoading, LoadsByFileNameAndTalksThroughTheInterfaces) {
  ASSERT_EQ(bus.addStream("ECHO", "bus_test_echo"), 0);
  EXPECT_TRUE(loaded("bus_test_echo.dlf"));
  // The recorder was added first, so the plug-in gets id 2. The kind keeps the name as given,
  // without the extension used to find the file.
  EXPECT_EQ(bus.slotAt(2)->kind, "bus_test_echo");
  EXPECT_NE(trace().find("VXQManager::addStream     ECHO bus_test_echo (id=2)\n"), std::string::npos) << trace();

  ASSERT_EQ(bus.writePath(":PING.me"), BUS_OK);
  bus.putInt(41);
  bus.handleMessage();
  ASSERT_EQ(rec->paths(), (Paths{"PLUGIN.INIT", "PING.me", "PONG"}));
  EXPECT_EQ(rec->received[0].payload, StringPayload("ECHO"));
  // The answer holds the posted number plus one, 41 + 1 = 42, as four bytes with the lowest first,
  // then the last path component as a string.
  std::vector<std::uint8_t> pong = Bytes({42, 0, 0, 0});
  const std::vector<std::uint8_t> last = StringPayload("me");
  pong.insert(pong.end(), last.begin(), last.end());
  EXPECT_EQ(rec->received[2].payload, pong);
  EXPECT_EQ(rec->received[2].sender, 2);

  EXPECT_EQ(bus.deleteStream("ECHO"), 0);
  EXPECT_FALSE(loaded("bus_test_echo.dlf")) << "the library is unloaded right after its stream closes";
  // PLUGIN.CLOSE is delivered after the library is gone, so a queued message must not refer to the
  // plug-in's memory.
  bus.handleMessage();
  EXPECT_EQ(rec->paths().back(), "PLUGIN.CLOSE");
}

TEST_F(PluginLoading, FileNameWithAnExtensionIsTakenAsItIs) {
  ASSERT_EQ(bus.addStream("ECHO", "bus_test_echo.dlf"), 0);
  // A name or a type that is already in use is only traced; the stream is still added and the call
  // gives 0.
  EXPECT_EQ(bus.addStream("REC", "bus_test_echo.dlf"), 0);
  EXPECT_NE(trace().find("VXQManager::addStream ambigios name REC (bus_test_echo.dlf & )\n"), std::string::npos);
  EXPECT_NE(trace().find("VXQManager::addStream ambigios type bus_test_echo.dlf (REC & ECHO)\n"), std::string::npos);
}

// The library itself can be opened, so it must be closed again on failure, and slot 2 must stay
// free.
TEST_F(PluginLoading, MissingExportFailsWithBothLinesAndNoBox) {
  EXPECT_EQ(bus.addStream("NOEXPORT", "bus_test_noexport"), -1);
  const std::string log = trace();
  EXPECT_NE(log.find("VXQManager::can't open dll bus_test_noexport.dlf\n"), std::string::npos) << log;
  EXPECT_NE(log.find("VXQManager::invalid format bus_test_noexport.dlf\n"), std::string::npos);
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(loaded("bus_test_noexport.dlf"));
  EXPECT_EQ(bus.slotAt(2), nullptr);
}

TEST_F(PluginLoading, MissingLibraryFailsWithInvalidFormat) {
  EXPECT_EQ(bus.addStream("NONE", ""), -1);
  const std::string log = trace();
  EXPECT_NE(log.find("VXQManager::invalid format NONE.dlf\n"), std::string::npos) << log;
  // This line appears for a library without the export, so its absence tells a missing file from
  // an unsuitable one.
  EXPECT_EQ(log.find("can't open dll"), std::string::npos);
  EXPECT_TRUE(boxes.empty());
}

// Unlike the two failures above, this one is shown to the user in a box. It also leaves neither a
// loaded library nor a used slot.
TEST_F(PluginLoading, FailingInitShowsABoxAndUnloads) {
  EXPECT_EQ(bus.addStream("BAD", "bus_test_badinit"), -1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "bus_test_badinit.dlf Initialization failed!");
  EXPECT_FALSE(loaded("bus_test_badinit.dlf"));
  EXPECT_EQ(bus.slotAt(2), nullptr);
}
