// The program's command line:
//   VXQVorlex -o OUTPUT [-rot DEG] [-w N] [-h N] [-rever] [-htm] [-panel] [-g N] SOURCE
// Only '-' starts an option ('/' starts a path). Option names are lower-cased and matched
// by their beginning ("-OUTPUT", "-rotate", "-reverse" work); an option that takes a value
// takes the next argument as written, also one that starts with '-' ("-rot -90").
#pragma once

#include <string>

// The window layer's command-line info (which knows the framework's own switches) becomes
// the base of this class with the window layer; a batch run needs none of those switches.
class CViewCommandLineInfo {
 public:
  // Longest text kept for a path; a longer argument makes the command line unusable.
  static constexpr std::size_t kMaxPathLength = 4095;
  // Longest option name kept while it waits for its value (names match by their start).
  static constexpr std::size_t kMaxOptionLength = 255;

  // Called once per argument, in order; an option's leading '-' is already stripped.
  void ParseParam(const std::string& param, bool isFlag, bool isLast);

  int paste = 0;
  int play = 0;
  int unreg = 0;
  int htm = 0;
  int panel = 0;
  int rever = 0;
  int rot = 0;     // degrees, 0..359
  int group = 0;
  int width = 0;
  int height = 0;
  std::string pendingOption;  // lower case
  std::string outputPath;     // option "o"
  std::string fileName;       // the last plain argument

  // How many plain arguments there were: a shell that expanded a wildcard gives several,
  // and taking only the last of them would quietly drop the others.
  int plainCount = 0;
  // Set when a path argument was longer than kMaxPathLength.
  int overlong = 0;

 private:
  // Consumes the parameter as the value of the pending option; false when none takes it.
  bool TakePendingValue(const std::string& param);
  void TakeOption(std::string name);
  void TakePlain(const std::string& param);
  // The parameter as a path, or marks the line overlong and gives an empty text.
  std::string BoundedPath(const std::string& param);
};

// Integer value of a text as atoi reads it (blanks, a sign, digits; 0 without digits),
// saturated to the int range instead of overflowing.
int ReadInteger(const std::string& text);

// Splits argv the way the framework does: an argument starting with '-' (and longer than
// that) is an option, handed over without its '-'; anything else is a plain parameter.
void ParseCommandLine(CViewCommandLineInfo& info, int argc, const char* const* argv);
