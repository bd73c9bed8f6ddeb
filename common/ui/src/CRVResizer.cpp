/*
 * Turns edge rules into new control geometry in two steps. Init must come first: it snapshots the
 * rectangles that later layouts measure from, so repeated resizing doesn't accumulate rounding
 * errors. Move gathers visibility flags from the widgets, passes the current client area to Layout
 * and applies the rectangles it returns. Layout is const and touches no widgets; it places the
 * rows in table order, then resolves overlaps.
 */
#include "rvcommonui/CRVResizer.h"

#include <fd/screen_fit.h>

#include <QRect>
#include <QScrollArea>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace {

constexpr char kClipSiblings[] = "fdClipSiblings";

// Adds width and height because QRect::right() and bottom() are inclusive: left 10 and width 20
// give right 30, where QRect::right() gives 29.
CRVResizer::RECT to_rect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

QWidget* control(QWidget* dialog, int id) {
  if (!dialog) return nullptr;
  // findChild searches recursively, so a control is still found when it sits inside a nested pane.
  return dialog->findChild<QWidget*>(QString::number(id));
}

CRVResizer::RECT client_of(QWidget* dialog) {
  return dialog ? to_rect(dialog->contentsRect()) : CRVResizer::RECT{};
}

// Both comparisons are strict, so rectangles that merely share an edge don't intersect, and an
// empty rectangle intersects nothing.
bool intersects(const CRVResizer::RECT& a, const CRVResizer::RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) &&
         std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace

CRVResizer::~CRVResizer() { Clear(); }

void CRVResizer::Clear() {
  m_initial.clear();
  m_dialog = nullptr;
}

bool CRVResizer::Init(QWidget* dialog, const RECT* initial_client, const CBorderInfo* table, int count) {
  Clear();
  m_dialog = dialog;
  m_initialClient = initial_client ? *initial_client : client_of(dialog);
  for (int i = 0; i < count; ++i) {
    QWidget* w = control(dialog, table[i].id);
    // A control that does not exist has an empty rectangle.
    m_initial.push_back({w ? to_rect(w->geometry()) : RECT{}, &table[i]});
  }
  return true;
}

bool CRVResizer::Init(const RECT& initial_client, const CBorderInfo* table, int count,
                      const RECT* initial_rects) {
  Clear();
  // m_dialog stays null after Clear, so Move does nothing following this overload; callers use
  // Layout directly.
  m_initialClient = initial_client;
  for (int i = 0; i < count; ++i) m_initial.push_back({initial_rects[i], &table[i]});
  return true;
}

int CRVResizer::GetRectCoord(int side, const RECT& r) {
  switch (side) {
    case kLeft: return r.left;
    case kTop: return r.top;
    case kRight: return r.right;
    case kBottom: return r.bottom;
    case kHCenter: return (r.left + r.right) / 2;
    case kVCenter: return (r.top + r.bottom) / 2;
    default: return 0;
  }
}

int CRVResizer::GetRectSize(int side, const RECT& r) {
  switch (side) {
    case kLeft: case kRight: case kHCenter: return r.right - r.left;
    case kTop: case kBottom: case kVCenter: return r.bottom - r.top;
    default: return 0;
  }
}

int CRVResizer::Find(int id) const {
  for (size_t i = 0; i < m_initial.size(); ++i)
    if (m_initial[i].info->id == id) return static_cast<int>(i);
  return -1;
}

bool CRVResizer::GetInitialDlgItemRect(int id, RECT& out) const {
  if (id == 0) {
    out = m_initialClient;
    return true;
  }
  // An unknown identifier yields an empty rectangle, so distances to it are measured from 0.
  int i = Find(id);
  out = i < 0 ? RECT{} : m_initial[i].rect;
  return i >= 0;
}

int CRVResizer::GetCoordinate(int side, const RECT& initial, const CBorder& border, const RECT& so_far,
                              const RECT& client, const std::vector<CMovedEntry>& moved) const {
  const int c = GetRectCoord(side, initial);
  auto reference_new = [&] {
    if (border.reference == 0) return client;
    // Only the entries computed so far in this pass count.
    for (const auto& m : moved)
      if (m.id == border.reference) return m.rect;
    // A reference to a row not yet placed ends up here, which is why a row may refer only to rows
    // above it.
    return RECT{};
  };
  switch (border.kind) {
    case 1: {
      RECT before;
      GetInitialDlgItemRect(border.reference, before);
      // With an initial right edge of 190 in a client 200 wide, growth to 300 gives 190 - 200 +
      // 300 = 290.
      return c - GetRectCoord(border.line, before) + GetRectCoord(border.line, reference_new());
    }
    case 2: {
      RECT before;
      GetInitialDlgItemRect(border.reference, before);
      const RECT after = reference_new();
      int s0 = GetRectSize(side, before);
      // Keeps the division below from dividing by zero when the reference was empty or missing at
      // Init.
      if (s0 <= 0) s0 = 1;
      const int r0 = GetRectCoord(border.line, before);
      const int s1 = GetRectSize(side, after);
      const int r1 = GetRectCoord(border.line, after);
      // Multiplying before dividing keeps the precision of the integer arithmetic: an edge at 50
      // measured from the left of a client growing from 200 to 300 lands at 0 + 300 * 50 / 200 =
      // 75.
      return r1 + s1 * (c - r0) / s0;
    }
    case 3: return initial.right + so_far.left - initial.left;
    case 4: return initial.bottom + so_far.top - initial.top;
    default: return 0;
  }
}

std::vector<CRVResizer::CMovedEntry> CRVResizer::Layout(const RECT& client,
                                                         const std::vector<bool>* visible) const {
  std::vector<CMovedEntry> moved;
  moved.reserve(m_initial.size());
  for (size_t i = 0; i < m_initial.size(); ++i) {
    const CInitialEntry& e = m_initial[i];
    CMovedEntry m;
    m.id = e.info->id;
    // Left and top must be computed before right and bottom, since kinds 3 and 4 read them from
    // the partly filled rectangle.
    m.rect.left = GetCoordinate(kLeft, e.rect, e.info->left, m.rect, client, moved);
    m.rect.top = GetCoordinate(kTop, e.rect, e.info->top, m.rect, client, moved);
    m.rect.right = GetCoordinate(kRight, e.rect, e.info->right, m.rect, client, moved);
    m.rect.bottom = GetCoordinate(kBottom, e.rect, e.info->bottom, m.rect, client, moved);
    m.visible = visible ? (i < visible->size() && (*visible)[i]) : true;
    moved.push_back(m);
  }
  // Runs after every row is placed, so collapsing a control doesn't shift those positioned
  // relative to it. A collapsed rectangle is empty and hides nothing further: if B overlaps A and
  // C overlaps only B, B collapses and C stays.
  for (size_t i = 0; i < moved.size(); ++i) {
    if (!moved[i].visible) continue;
    for (size_t j = 0; j < i && !moved[i].overlapped; ++j)
      if (moved[j].visible && intersects(moved[i].rect, moved[j].rect)) moved[i].overlapped = true;
    if (moved[i].overlapped) moved[i].rect = RECT{};
  }
  return moved;
}

void CRVResizer::Move() const {
  if (!m_dialog) return;
  std::vector<bool> visible;
  for (const auto& e : m_initial) {
    QWidget* w = control(m_dialog, e.info->id);
    // isVisibleTo ignores whether the dialog itself is shown yet, so a layout before the first
    // show still tests overlaps. Controls flagged false are still moved.
    visible.push_back(w && w->isVisibleTo(m_dialog) && !IsClipSiblings(w));
  }
  // The client is the area the controls lie in: the dialog, or the pane a
  // dialog too large for its screen scrolls them in.
  QWidget* client = m_dialog;
  if (QScrollArea* scrolled = fd::ui::screen_fit_scroll_area(m_dialog); scrolled && scrolled->widget())
    client = scrolled->widget();
  for (const CMovedEntry& m : Layout(client_of(client), &visible)) {
    if (QWidget* w = control(m_dialog, m.id))
      w->setGeometry(m.rect.left, m.rect.top, m.rect.right - m.rect.left, m.rect.bottom - m.rect.top);
  }
}

void CRVResizer::SetClipSiblings(QWidget* widget, bool on) {
  if (widget) widget->setProperty(kClipSiblings, on);
}

bool CRVResizer::IsClipSiblings(const QWidget* widget) {
  // A widget never marked has an invalid property value, which toBool turns into false.
  return widget && widget->property(kClipSiblings).toBool();
}
