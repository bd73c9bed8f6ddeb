// The texts and rules of the common dialogs, apart from any window, so that
// they can be checked with plain values.
#pragma once

#include <rvcommonui_export.h>

#include <string>
#include <utility>

class IRVServiceTarget;

namespace rvcommonui::detail {

// String 33 filled with DISPLAY_NAME and TITLE (DEFAULT_TITLE when empty).
RVCOMMONUI_EXPORT std::string Caption(const std::string& display_name, const std::string& title,
                                      const std::string& default_title);

// Every line feed that is not the first character and not preceded by a
// carriage return becomes carriage return + line feed.
RVCOMMONUI_EXPORT std::string FormatMultiLine(const std::string& text);

// The text of a result code; false (TEXT unchanged) for codes without one.
RVCOMMONUI_EXPORT bool CodeString(int code, std::string& text);

// The fd::ui message-box type for an icon, button set and default button,
// and the common answer of an fd::ui box answer.
RVCOMMONUI_EXPORT unsigned BoxType(int icon, int buttons, int default_button);
RVCOMMONUI_EXPORT int AnswerOf(int box_answer);

// The kind word of TARGET's service: Device, Host, Service or Unknown.
RVCOMMONUI_EXPORT std::string KindWord(IRVServiceTarget* target);

// The message of the save confirmation.  COUNT < 0: one target.
RVCOMMONUI_EXPORT std::string SetConfirmMessage(const std::string& what, const std::string& kind,
                                                const std::string& type_name, const std::string& address,
                                                int count, bool restart_note, int confirm_type);

// The target line of a deletion confirmation (format 32, or 34 with COUNT >= 0).
RVCOMMONUI_EXPORT std::string TargetLine(const std::string& kind, const std::string& type_name,
                                         const std::string& address, int count);

// The value label of the deletion confirmation (format 35 or 36, empty for
// an empty label) and its split at the first ": " into the label kept with
// ": " and the part shown in the value field.
RVCOMMONUI_EXPORT std::string DeleteValueLabel(const std::string& label, const std::string& value, long count);
RVCOMMONUI_EXPORT std::pair<std::string, std::string> SplitValueLabel(const std::string& label);

// Pixels the deletion confirmation grows for LINES message lines.
RVCOMMONUI_EXPORT int ExtraHeightForLines(long lines);

// The message of the retrieval confirmation for X.
RVCOMMONUI_EXPORT std::string GetConfirmMessage(const std::string& x);

}  // namespace rvcommonui::detail
