/*
 * Keeps a position within a range, wraps it round when stepping and turns it into a percentage.
 */
#include "ProgressBar.h"

#include <algorithm>

namespace rvcommonui::detail {

ProgressBar::ProgressBar(int lower, int upper, int step)
    : m_lower(lower), m_upper(std::max(lower, upper)), m_step(step), m_pos(lower) {}

void ProgressBar::set_pos(int pos) { m_pos = std::clamp(pos, m_lower, m_upper); }

void ProgressBar::step_it() {
  // The sum is made in 64 bits so that it cannot overflow an int.
  long long next = static_cast<long long>(m_pos) + m_step;
  const long long width = static_cast<long long>(m_upper) - m_lower;
  if (next > m_upper) {
    // In 0 to 100, 90 plus 30 gives 120 and wraps to 20; exactly 100 stays.
    next = width > 0 ? m_lower + (next - m_lower) % width : m_lower;
  } else if (next < m_lower) {
    // A negative step wraps downwards: 10 minus 30 gives -20, which becomes 80.
    next = width > 0 ? m_upper - (m_lower - next) % width : m_lower;
  }
  m_pos = static_cast<int>(next);
}

std::string ProgressBar::percent_text() const {
  const long long width = static_cast<long long>(m_upper) - m_lower;
  // An empty range counts as complete rather than dividing by zero.
  const long long percent = width > 0 ? (static_cast<long long>(m_pos) - m_lower) * 100 / width : 100;
  return std::to_string(percent) + "%";
}

}  // namespace rvcommonui::detail
