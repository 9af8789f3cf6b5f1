// The test client of the end-to-end tests, registered by a "client" line of the program's
// settings file. It logs every message the bus delivers, one flushed line each (the path
// from the root, then a blank and the payload in hexadecimal when there is one), and posts
// the messages of a command file in its bus cycles. The command file is read as it grows:
// each complete line is one message (bus_command.h); a line that does not parse, or whose
// message no bus could hold, is logged as "! bad command: LINE" and skipped. A message the
// bus has no room for now waits for a later cycle, and so do the lines after it.
//
// Files: the log VXQ_E2E_LOG, else "e2e_client.log" beside the program; the command file
// VXQ_E2E_COMMANDS, else "e2e_commands.txt" beside the program.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bus_command.h"
#include "common/bus_hex.h"
#include "platform/program_paths.h"
#include "vxq/bus_manager.h"
#include "vxq/bus_plugin.h"
#include "vxq/bus_stream.h"

namespace {

std::string FileName(const char* variable, const char* besideProgram) {
  if (const char* name = std::getenv(variable); name && *name) return name;
  return ProgramFolder() + besideProgram;
}

class CommandFile {
 public:
  explicit CommandFile(std::string name) : name_(std::move(name)) {}
  ~CommandFile() {
    if (file_) std::fclose(file_);
  }
  CommandFile(const CommandFile&) = delete;
  CommandFile& operator=(const CommandFile&) = delete;

  // The lines completed since the last call; a line still being written waits.
  std::vector<std::string> NewLines() {
    std::vector<std::string> lines;
    if (!file_) file_ = std::fopen(name_.c_str(), "rb");
    if (!file_) return lines;
    char buffer[4096];
    std::clearerr(file_);
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) partial_.append(buffer, n);
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
      lines.push_back(partial_.substr(0, end));
      partial_.erase(0, end + 1);
    }
    return lines;
  }

 private:
  std::string name_;
  std::FILE* file_ = nullptr;
  std::string partial_;
};

class E2EClientStream : public BusStream {
 public:
  int init(const char*, HWND) override {
    log_ = std::fopen(FileName("VXQ_E2E_LOG", "e2e_client.log").c_str(), "a");
    commands_ = std::make_unique<CommandFile>(FileName("VXQ_E2E_COMMANDS", "e2e_commands.txt"));
    return log_ ? 0 : 1;
  }

  int close() override {
    if (log_) std::fclose(log_);
    log_ = nullptr;
    commands_.reset();
    return 0;
  }

  int onMessage() override {
    std::string line = manager->path->get(0, MessagePath::kJoinedTail);
    std::vector<unsigned char> payload(static_cast<std::size_t>(manager->getSize()));
    if (!payload.empty()) {
      manager->read(payload.data(), static_cast<std::uint32_t>(payload.size()));
      line += ' ' + HexBytes(payload.data(), payload.size());
    }
    Log(line);
    return 0;
  }

  int onCycle() override {
    if (!commands_) return 0;
    for (std::string& line : commands_->NewLines()) pending_.push_back(std::move(line));
    while (!pending_.empty()) {
      const std::optional<BusCommand> command = ParseBusCommand(pending_.front());
      if (!command || !Fits(*command)) {
        Log("! bad command: " + pending_.front());
      } else if (!Post(*command)) {
        break;
      }
      pending_.pop_front();
    }
    return 0;
  }

 private:
  std::int64_t Cost(const BusCommand& command) const {
    return manager->MessageCost(static_cast<std::uint32_t>(command.path.size()),
                                static_cast<std::uint32_t>(command.payload.size()));
  }

  // Whether the message fits an empty bus at all.
  bool Fits(const BusCommand& command) const { return Cost(command) <= manager->LargestMessage(); }

  // Posts the message when the bus has room for it now.
  bool Post(const BusCommand& command) {
    const auto size = static_cast<std::uint32_t>(command.payload.size());
    if (Cost(command) > manager->freeSpace()) return false;
    manager->writePath(command.path.c_str());
    if (size > 0) manager->write(command.payload.data(), size);
    return true;
  }

  void Log(const std::string& line) {
    if (!log_) return;
    std::fprintf(log_, "%s\n", line.c_str());
    std::fflush(log_);
  }

  std::FILE* log_ = nullptr;
  std::unique_ptr<CommandFile> commands_;
  std::deque<std::string> pending_;
};

class E2EClientDesc : public IVXQDesc {
 public:
  const char* GetPluginName() override { return "E2E"; }
  const char* GetPluginDescription() override { return "End-to-end test client"; }
  std::uint16_t GetPluginVersion() override { return 0x0100; }
  BusStream* GetPluginStream() override { return &stream_; }

 private:
  E2EClientStream stream_;
};

E2EClientDesc g_desc;

}  // namespace

extern "C" VXQ_EXPORT IVXQDesc* GetVXQDesc() { return &g_desc; }
