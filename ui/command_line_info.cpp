/*
 * Sorts arguments into options and names and records the outcome in public fields. ParseArguments
 * feeds them one by one through the virtual ParseParam, so a derived class sees each before the
 * defaults do.
 */
#include "ui/command_line_info.h"

#include "platform/ascii_case.h"

void CCommandLineInfo::ParseParam(const std::string& param, bool isFlag, bool) {
  if (isFlag) {
    ParseFlag(param);
  } else {
    ParseName(param);
  }
}

void CCommandLineInfo::ParseArguments(const std::vector<std::string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // "-p" is the option "p"; a lone "-" is taken as a name.
    const bool isFlag = argument.size() > 1 && argument[0] == '-';
    ParseParam(isFlag ? argument.substr(1) : argument, isFlag, i + 1 == arguments.size());
  }
}

// Case is ignored, and an unknown option changes nothing.
void CCommandLineInfo::ParseFlag(const std::string& flag) {
  if (AsciiEqualNoCase(flag, "pt")) {
    m_nShellCommand = FilePrintTo;
  } else if (AsciiEqualNoCase(flag, "p")) {
    m_nShellCommand = FilePrint;
  } else if (AsciiEqualNoCase(flag, "Unregister") || AsciiEqualNoCase(flag, "Unregserver")) {
    m_nShellCommand = AppUnregister;
  } else if (AsciiEqualNoCase(flag, "dde")) {
    m_nShellCommand = FileDDE;
  } else if (AsciiEqualNoCase(flag, "Embedding")) {
    m_bRunEmbedded = true;
    m_bShowSplash = false;
  } else if (AsciiEqualNoCase(flag, "Automation")) {
    m_bRunAutomated = true;
    m_bShowSplash = false;
  }
}

// "-pt a.doc lp" gives file a.doc and printer lp. Only FileNew turns into FileOpen, so an earlier
// "-p" keeps its command.
void CCommandLineInfo::ParseName(const std::string& name) {
  if (m_strFileName.empty()) {
    m_strFileName = name;
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  } else if (m_nShellCommand == FilePrintTo && m_strPrinterName.empty()) {
    m_strPrinterName = name;
  }
}
