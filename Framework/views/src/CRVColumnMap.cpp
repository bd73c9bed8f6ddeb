/*
 * Answers lookups on a map from column id to an index and width pair: unknown ids give -1, and an
 * index without a column gives an empty id.
 */
#include "views/CRVColumnMap.h"

int CRVColumnMap::GetIndex(const qvstd::CQVString& id) const {
  const auto found = m_columns.find(id);
  return found == m_columns.end() ? -1 : found->second.first;
}

int CRVColumnMap::GetWidth(const qvstd::CQVString& id) const {
  const auto found = m_columns.find(id);
  return found == m_columns.end() ? -1 : found->second.second;
}

qvstd::CQVString CRVColumnMap::GetColumnID(int index) const {
  for (const auto& [id, column] : m_columns)
    if (column.first == index) return id;
  return qvstd::CQVString();
}
