// The program's main job from the command line (36 photos of 2 megapixels into an object
// archive), timed from the start of the process to the success line on its standard
// output, against the same publish driven in-process in the same run: the authoring
// plug-in, FILE and ImpVXQ on a bus cycled without a message loop. The counter
// vs_inprocess is the ratio; the program's closing wait after the success line is not
// counted.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bus/vxq_manager.h"
#include "common/temp_folder.h"
#include "scene/record_file/file_inp.h"
#include "scene/importer/imp_vxq.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kSuccess[] = "is stitched successfully!";

// A private folder with the 36 photos, the profile store and the work folders.
struct BenchFolder {
  BenchFolder() {
    std::filesystem::create_directories(root + "/photos");
    setenv("VXQ_PROFILE_DIR", (root + "/profile").c_str(), 1);
    setenv("TMPDIR", root.c_str(), 1);
    const std::string make = std::string(VXQ_GENERATOR_FILE) + " '" + root + "/photos' 36 1632 1224";
    photosMade = std::system(make.c_str()) == 0;
  }
  std::string Series() const { return root + "/photos/turntable_01#36.jpg"; }

  TempFolder scratch{"vxq-batch-bench-"};
  const std::string root = scratch.Path();
  bool photosMade = false;
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

// Stands in for MAIN: keeps the announced tables as a batch run does and notes the end.
class Finisher : public BusStream {
 public:
  explicit Finisher(const CImpVXQ* importer) : importer_(importer) {}
  ~Finisher() override { CImpVXQ::ReleaseTable(kept_); }
  int onMessage() override {
    if (std::string(manager->path->get(0, MessagePath::kAbsolute)) != "MAIN") return 0;
    const std::string command = manager->path->get(1, MessagePath::kAbsolute);
    if (command == "EXIT") {
      exited = true;
    } else if (command == "SHOW") {
      succeeded |= std::string(manager->getString()).find(kSuccess) != std::string::npos;
    } else if (command == "ATTACH") {
      CDskTbl* table = BusGetPointer<CDskTbl>(*manager);
      if (table && table == importer_->Table() && table != kept_) {
        CImpVXQ::ReleaseTable(kept_);
        kept_ = table;
      }
    }
    return 0;
  }
  bool exited = false;
  bool succeeded = false;

 private:
  const CImpVXQ* importer_;
  CDskTbl* kept_ = nullptr;
};

// The publish without the program: true when it reported success.
bool PublishInProcess(const std::string& series, const std::string& output) {
  VXQManager bus;
  bus.addStream("FILE", new CFileInp(nullptr));
  CImpVXQ* importer = CreateImpVXQ();
  bus.addStream("ImpVXQ", importer);
  if (bus.addStream("Vorlex", VXQ_AUTHORING_FILE) != 0) return false;
  Finisher finisher(importer);
  bus.addStream("MAIN", &finisher, "bench");
  int application = 0;  // what the plug-in is told the application object is
  bus.writePath("MAIN.WINDOW.MAIN");
  BusPutPointer(bus, &application);
  bus.writePath("MAIN.WINDOW.VIEW");
  BusPutPointer<void>(bus, nullptr);
  bus.writePath("MAIN.WINDOW.TOOLBAR");
  BusPutPointer<void>(bus, nullptr);
  for (const char* path : {":MAIN.FILE.HTML", ":MAIN.FILE.PANEL"}) {
    bus.writePath(path);
    bus.putInt(0);
  }
  bus.writePath(":MAIN.FILE.OUTPUT");
  bus.putString(output.c_str());
  bus.writePath(":MAIN.FILE.LOAD");
  bus.putString(series.c_str());
  const auto limit = Clock::now() + std::chrono::minutes(2);
  while (!finisher.exited && Clock::now() < limit) {
    bus.handleCycle();
    bus.handleMessage();
  }
  const bool done = finisher.succeeded;
  bus.deleteStream(&finisher);
  return done;
}

// The program as a child process; the seconds until its success line, or -1.
double ProgramUntilSuccess(const std::string& series, const std::string& output) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  std::vector<std::string> args = {VXQ_PROGRAM_FILE, "-o", output, series};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], 1);
    close(pipeEnds[0]);
    execve(argv[0], argv.data(), environ);
    _exit(127);
  }
  close(pipeEnds[1]);
  std::string out;
  double seconds = -1;
  char chunk[1024];
  for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
    out.append(chunk, static_cast<std::size_t>(n));
    if (out.find(kSuccess) != std::string::npos) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
      break;
    }
  }
  close(pipeEnds[0]);
  // The closing wait of the run is not what is measured.
  if (pid > 0) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  return seconds;
}

bool AuthoringPluginBuilt() {
  const std::string probe = std::string("nm -D --defined-only '") + VXQ_AUTHORING_FILE + "' | grep -q ' GetVXQDesc$'";
  return std::system(probe.c_str()) == 0;
}

void BM_BatchArchiveJob(benchmark::State& state) {
  if (!AuthoringPluginBuilt()) {
    state.SkipWithError("the authoring plug-in exports no GetVXQDesc yet");
    return;
  }
  BenchFolder& folder = Folder();
  if (!folder.photosMade) {
    state.SkipWithError("the photos could not be made");
    return;
  }
  double programSeconds = 0;
  double inProcessSeconds = 0;
  for (auto _ : state) {
    const double program = ProgramUntilSuccess(folder.Series(), folder.root + "/program.vxq");
    const auto start = Clock::now();
    const bool inProcess = PublishInProcess(folder.Series(), folder.root + "/inprocess.vxq");
    const double reference = std::chrono::duration<double>(Clock::now() - start).count();
    if (program < 0 || !inProcess) {
      state.SkipWithError("a publish did not report success");
      return;
    }
    programSeconds += program;
    inProcessSeconds += reference;
  }
  state.counters["vs_inprocess"] = inProcessSeconds > 0 ? programSeconds / inProcessSeconds : 0;
  state.counters["program_s"] = programSeconds / static_cast<double>(state.iterations());
  state.counters["inprocess_s"] = inProcessSeconds / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BatchArchiveJob)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
