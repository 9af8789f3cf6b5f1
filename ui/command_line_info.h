// The command line as the application's start-up reads it: options start with '-'
// (a '/' starts a path); the framework knows a few options of its own, a plain argument
// names the file to open. Programs derive and override ParseParam.
#pragma once

#include <string>
#include <vector>


class CCommandLineInfo {
 public:
  enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing };

  virtual ~CCommandLineInfo() = default;

  // Called once per argument; `param` without its leading '-' when `isFlag`.
  virtual void ParseParam(const std::string& param, bool isFlag, bool isLast);

  // Feeds every argument after the program name to ParseParam.
  void ParseArguments(const std::vector<std::string>& arguments);

  ShellCommand m_nShellCommand = FileNew;
  std::string m_strFileName;
  std::string m_strPrinterName;
  bool m_bShowSplash = true;
  bool m_bRunEmbedded = false;
  bool m_bRunAutomated = false;

 private:
  void ParseFlag(const std::string& flag);
  void ParseName(const std::string& name);
};
