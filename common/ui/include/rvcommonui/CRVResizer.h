// Lays out the controls of a resizable dialog when its size changes.
//
// The dialog describes once, in a constant table, how each edge of each
// control follows an edge or centre line of the dialog's client area
// (reference 0) or of a control listed earlier in the table.  The resizer
// records the initial rectangles at Init; every Move computes the new
// rectangles in table order, collapses a visible control that would overlap
// an earlier visible one to an empty rectangle at 0,0, and moves every
// control in one pass.  A control is found by its identifier, which is its
// object name in decimal (as every dialog of the product names its
// controls).  A control marked with SetClipSiblings is never collapsed and
// never collapses another.
//
// The arithmetic works on plain rectangles (Layout) so that it can be used
// and checked without windows.
#pragma once

#include <rvcommonui_export.h>

#include <vector>

class QWidget;

class RVCOMMONUI_EXPORT CRVResizer {
 public:
  // A rectangle in client coordinates; right and bottom are exclusive.
  struct RECT {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
  };

  // Side or centre line of a rectangle.
  enum ESize { kLeft = 1, kTop = 2, kRight = 3, kBottom = 4, kHCenter = 5, kVCenter = 6 };

  // How one edge is placed.
  //  kind 1: keep the initial distance to the reference line;
  //  kind 2: keep the initial position proportionally within the reference;
  //  kind 3: right edge keeps the initial width (follows the new left edge);
  //  kind 4: bottom edge keeps the initial height (follows the new top edge);
  //  any other kind places the edge at 0.
  // REFERENCE is a control identifier, 0 for the dialog's client area.
  struct CBorder {
    int kind;
    int reference;
    int line;  // ESize of the reference rectangle
  };

  struct CBorderInfo {
    int id;
    CBorder left;
    CBorder top;
    CBorder right;
    CBorder bottom;
  };

  // One control after a layout pass.
  struct CMovedEntry {
    int id = 0;
    RECT rect;
    bool visible = false;
    bool overlapped = false;
  };

  CRVResizer() = default;
  ~CRVResizer();
  CRVResizer(const CRVResizer&) = delete;
  CRVResizer& operator=(const CRVResizer&) = delete;

  // Records DIALOG, its initial client rectangle (INITIAL_CLIENT, or the
  // current one when null) and each control's current rectangle.  TABLE
  // must outlive the resizer (a static constant table).  Always true.
  bool Init(QWidget* dialog, const RECT* initial_client, const CBorderInfo* table, int count);
  // The same without a window: the initial rectangles are given, one per row.
  bool Init(const RECT& initial_client, const CBorderInfo* table, int count,
            const RECT* initial_rects);

  // Lays out all controls of the dialog given to Init for its current size.
  void Move() const;
  // The layout for a client area CLIENT; VISIBLE (one flag per row, null:
  // all visible) says which controls take part in the overlap test.
  std::vector<CMovedEntry> Layout(const RECT& client, const std::vector<bool>* visible = nullptr) const;

  static int GetRectCoord(int side, const RECT& rect);
  static int GetRectSize(int side, const RECT& rect);

  // Marks WIDGET as drawing clipped against its siblings: the overlap test
  // leaves it alone.
  static void SetClipSiblings(QWidget* widget, bool on);
  static bool IsClipSiblings(const QWidget* widget);

 protected:
  void Clear();
  int GetCoordinate(int side, const RECT& initial, const CBorder& border, const RECT& so_far,
                    const RECT& client, const std::vector<CMovedEntry>& moved) const;
  bool GetInitialDlgItemRect(int id, RECT& out) const;
  int Find(int id) const;

 private:
  struct CInitialEntry {
    RECT rect;
    const CBorderInfo* info;
  };
  QWidget* m_dialog = nullptr;
  RECT m_initialClient;
  std::vector<CInitialEntry> m_initial;
};
