/*
 * Looks a command id up in two tables of id ranges, the target's own and then the defaults, and
 * runs the first entry that has a handler of the wanted kind. An entry carries either a command or
 * an update handler and leaves the other empty. CCmdUI asks through the virtual OnCmdMsg, so a
 * target that overrides it can pass the question on.
 */
#include "ui/cmd_target.h"

#include <utility>

void CCmdUI::Enable(bool on) {
  m_bEnabled = on;
  // Tells DoUpdate that the handler has decided about enabling.
  m_bEnableChanged = true;
}

void CCmdUI::SetCheck(int state) { m_nCheck = state; }

void CCmdUI::SetRadio(bool on) { SetCheck(on ? 1 : 0); }

void CCmdUI::SetText(const std::string&) {}

bool CCmdUI::DoUpdate(CCmdTarget* target, bool disableIfNoHandler) {
  m_bEnableChanged = false;
  const bool answered = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
  if (!answered && disableIfNoHandler && !m_bEnableChanged) {
    // The query runs nothing; it only learns whether a command handler exists. An item with a
    // command handler but no update handler therefore ends up enabled, one with neither disabled.
    Enable(target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, true));
  }
  return answered;
}

bool CCmdTarget::OnCmdMsg(unsigned id, int code, CCmdUI* ui, bool query) {
  return HandleOwnCommand(id, code, ui, query);
}

void CCmdTarget::AddCommand(unsigned id, std::function<void()> handler) {
  entries_.push_back({id, id, [h = std::move(handler)](unsigned) { h(); }, nullptr});
}

void CCmdTarget::AddCommandRange(unsigned first, unsigned last, CommandHandler handler) {
  entries_.push_back({first, last, std::move(handler), nullptr});
}

void CCmdTarget::AddUpdate(unsigned id, UpdateHandler handler) {
  entries_.push_back({id, id, nullptr, std::move(handler)});
}

void CCmdTarget::AddUpdateRange(unsigned first, unsigned last, UpdateHandler handler) {
  entries_.push_back({first, last, nullptr, std::move(handler)});
}

void CCmdTarget::AddDefaultCommandRange(unsigned first, unsigned last, CommandHandler handler) {
  // Kept apart so that the class's own entries win even when they are added later.
  defaults_.push_back({first, last, std::move(handler), nullptr});
}

void CCmdTarget::AddDefaultUpdateRange(unsigned first, unsigned last, UpdateHandler handler) {
  defaults_.push_back({first, last, nullptr, std::move(handler)});
}

bool CCmdTarget::HandleOwnCommand(unsigned id, int code, CCmdUI* ui, bool query) {
  return Lookup(entries_, id, code, ui, query) || Lookup(defaults_, id, code, ui, query);
}

bool CCmdTarget::Lookup(const std::vector<Entry>& entries, unsigned id, int code, CCmdUI* ui,
                        bool query) {
  for (const Entry& entry : entries) {
    if (id < entry.first || id > entry.last) continue;
    if (code == CN_UPDATE_COMMAND_UI) {
      // An entry for the same id without an update handler does not end the search.
      if (!entry.update || !ui) continue;
      const UpdateHandler handler = entry.update;
      handler(ui);
      return true;
    }
    if (code == CN_COMMAND && entry.command) {
      if (!query) {
        // A copy: the handler may change the table it came from.
        const CommandHandler handler = entry.command;
        handler(id);
      }
      return true;
    }
  }
  return false;
}
