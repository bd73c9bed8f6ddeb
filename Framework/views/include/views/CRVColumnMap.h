// The columns of the list the right pane shows: for each column ID its
// creation index and default width, ordered by ID.
#pragma once

#include <qvstd/CQVString.h>

#include <map>
#include <utility>

class CRVColumnMap {
 public:
  void Clear() { m_columns.clear(); }
  // An existing ID is overwritten.
  void AddColumn(const qvstd::CQVString& id, int index, int width) { m_columns[id] = {index, width}; }
  int GetCount() const { return static_cast<int>(m_columns.size()); }
  // -1 when ID is absent.
  int GetIndex(const qvstd::CQVString& id) const;
  int GetWidth(const qvstd::CQVString& id) const;
  // The ID (in key order) whose index is INDEX; empty when none.
  qvstd::CQVString GetColumnID(int index) const;

 private:
  std::map<qvstd::CQVString, std::pair<int, int>> m_columns;
};
