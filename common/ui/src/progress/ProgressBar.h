// The position arithmetic of a progress bar, kept apart from the widget.
#pragma once

#include <rvcommonui_export.h>

#include <string>

namespace rvcommonui::detail {

class RVCOMMONUI_EXPORT ProgressBar {
 public:
  ProgressBar(int lower, int upper, int step);

  int lower() const { return m_lower; }
  int upper() const { return m_upper; }
  int pos() const { return m_pos; }

  // Sets the position, kept within the range.
  void set_pos(int pos);
  // Advances by the step; past the upper bound the bar starts over from
  // its lower bound (as far past it as the step went beyond the bound).
  void step_it();
  // The percentage text "N%" of the position within the range; a range
  // without width shows "100%".
  std::string percent_text() const;

 private:
  int m_lower;
  int m_upper;
  int m_step;
  int m_pos;
};

}  // namespace rvcommonui::detail
