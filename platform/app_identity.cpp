/*
 * Keeps the title in a function-local static, constructed at first use, so calls during static
 * initialisation work.
 */
#include "platform/app_identity.h"

#include "platform/program_paths.h"

namespace {

std::string& Title() {
  static std::string title;
  return title;
}

}  // namespace

void SetApplicationTitle(const std::string& title) { Title() = title; }

std::string ApplicationTitle() { return Title().empty() ? ProgramBaseName() : Title(); }
