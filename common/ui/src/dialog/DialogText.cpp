/*
 * Builds the wording of the dialogs and translates between the library's small numbers and the
 * fd::ui message-box values. Texts come from the string table by ID, and many of them are printf
 * formats, so the argument order here must follow the conversions in those strings. Nothing here
 * opens a window or keeps state between calls.
 */
#include "DialogText.h"

#include "common/UiResources.h"

#include <fd/ui.h>
#include <rvcommon/IRVService.h>
#include <rvcommon/IRVServiceTarget.h>

#include <algorithm>

namespace rvcommonui::detail {

std::string Caption(const std::string& display_name, const std::string& title, const std::string& default_title) {
  return FormatText(LoadUiString(33).c_str(), display_name.c_str(),
                    (title.empty() ? default_title : title).c_str());
}

std::string FormatMultiLine(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    // Looks at the input and not at the output, so "a\n\nb" gets a carriage return before both
    // line feeds, while an existing "\r\n" is not doubled.
    if (text[i] == '\n' && i > 0 && text[i - 1] != '\r') out += '\r';
    out += text[i];
  }
  return out;
}

// The string IDs do not follow the order of the codes: 4 gives 5003 but 6 gives 5002, so an ID
// cannot be computed from a code.
bool CodeString(int code, std::string& text) {
  unsigned id = 0;
  switch (code) {
    case 4: id = 5003; break;
    case 6: id = 5002; break;
    case 16: id = 5007; break;
    case 17: id = 5008; break;
    case 18: id = 5006; break;
    default: return false;
  }
  text = LoadUiString(id);
  return true;
}

unsigned BoxType(int icon, int buttons, int default_button) {
  using namespace fd::ui;
  unsigned type = 0;
  switch (icon) {
    case 0: type |= MB_ICONERROR; break;
    case 1: type |= MB_ICONINFORMATION; break;
    case 2: type |= MB_ICONWARNING; break;
    case 3: type |= MB_ICONQUESTION; break;
    default: break;
  }
  // An unlisted button number falls back to a lone OK button, whereas an unlisted icon number
  // above gives no icon.
  switch (buttons) {
    case 2: type |= MB_OKCANCEL; break;
    case 3: type |= MB_YESNO; break;
    case 4: type |= MB_YESNOCANCEL; break;
    case 5: type |= MB_RETRYCANCEL; break;
    case 6: type |= MB_ABORTRETRYIGNORE; break;
    default: type |= MB_OK; break;
  }
  if (default_button == 2) type |= MB_DEFBUTTON2;
  if (default_button == 3) type |= MB_DEFBUTTON3;
  return type;
}

// Cancel has no case of its own: it shares answer 5 with every unlisted value.
int AnswerOf(int box_answer) {
  switch (box_answer) {
    case fd::ui::IDOK: case fd::ui::IDYES: return 1;
    case fd::ui::IDNO: return 3;
    case fd::ui::IDABORT: return 7;
    case fd::ui::IDRETRY: return 8;
    case fd::ui::IDIGNORE: return 9;
    default: return 5;
  }
}

std::string KindWord(IRVServiceTarget* target) {
  // Stays -1 without a target or a service, which leads to the same word as an unknown type.
  int type = -1;
  if (target)
    if (IRVService* service = target->GetService()) type = service->GetServiceTargetType();
  switch (type) {
    case 0: return LoadUiString(4);
    case 1: return LoadUiString(6);
    case 2: return LoadUiString(5);
    default: return LoadUiString(7);
  }
}

std::string SetConfirmMessage(const std::string& what, const std::string& kind, const std::string& type_name,
                              const std::string& address, int count, bool restart_note, int confirm_type) {
  const std::string line18 = LoadUiString(18);
  // The pieces are joined before formatting, so one argument list serves them all. String 18
  // enters through "%s", which keeps any percent sign in it from being read as a conversion.
  std::string format = LoadUiString(16) + LoadUiString(count < 0 ? 32 : 34) + LoadUiString(17) + "%s";
  if (restart_note) {
    format += LoadUiString(19);
    // Text 6030 is not in the string table, so both confirm types read alike.
    if (confirm_type == 1) format += LoadUiString(6030);
  }
  // The two calls differ only in count, which must stand right after the address because string 34
  // takes it there. The last kind belongs to string 19; without the restart note it is left over,
  // which printf ignores.
  if (count < 0) {
    return FormatText(format.c_str(), what.c_str(), kind.c_str(), kind.c_str(), type_name.c_str(), address.c_str(),
                      kind.c_str(), line18.c_str(), kind.c_str());
  }
  return FormatText(format.c_str(), what.c_str(), kind.c_str(), kind.c_str(), type_name.c_str(), address.c_str(),
                    count, kind.c_str(), line18.c_str(), kind.c_str());
}

std::string TargetLine(const std::string& kind, const std::string& type_name, const std::string& address,
                       int count) {
  if (count < 0) return FormatText(LoadUiString(32).c_str(), kind.c_str(), type_name.c_str(), address.c_str());
  return FormatText(LoadUiString(34).c_str(), kind.c_str(), type_name.c_str(), address.c_str(), count);
}

// Only a count of 2 or more is shown: 1 uses string 35 without a number, 3 uses string 36 with it.
std::string DeleteValueLabel(const std::string& label, const std::string& value, long count) {
  if (label.empty()) return {};
  if (count < 2) return FormatText(LoadUiString(35).c_str(), label.c_str(), value.c_str());
  return FormatText(LoadUiString(36).c_str(), label.c_str(), value.c_str(), static_cast<int>(count));
}

// "User: admin" splits into "User: " and "admin". Without a separator the whole label goes into
// the first part.
std::pair<std::string, std::string> SplitValueLabel(const std::string& label) {
  const size_t at = label.find(": ");
  if (at == std::string::npos) return {label, {}};
  return {label.substr(0, at + 2), label.substr(at + 2)};
}

// Each line after the first adds 15 pixels, up to four lines: 3 lines give 30, and 10 lines give
// 45.
int ExtraHeightForLines(long lines) {
  if (lines <= 1) return 0;
  return static_cast<int>((std::min(lines, 4L) - 1) * 15);
}

// Strings 21 and 20 are appended after formatting, so percent signs in them stay plain text.
std::string GetConfirmMessage(const std::string& x) {
  return FormatText(LoadUiString(24).c_str(), x.c_str(), x.c_str()) + "\n\n" + LoadUiString(21) + "\n\n" +
         LoadUiString(20);
}

}  // namespace rvcommonui::detail
