// The list's rows and columns as a table model for the view and the header:
// counts, headings and displayed texts come from the list's records.
#pragma once

#include "views/ListCtrlRows.h"

#include <QAbstractTableModel>

#include <vector>

// Serves the list to Qt as a flat table. Counts and cell texts are read from the referenced rows
// on demand, while headings come from the model's own columns vector, which has to be kept in step
// with the rows' columns. The rows object must outlive the model.
class ListCtrlItemModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct ColumnInfo {
    QString heading;
    Qt::Alignment format;
  };

  ListCtrlItemModel(ListCtrlRows& rows, QObject* parent) : QAbstractTableModel(parent), rows_(rows) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : rows_.GetItemCount();
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : rows_.GetColumnCount();
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role == Qt::DisplayRole) return rows_.GetItemText(index.row(), index.column());
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    // Checked against columns rather than columnCount(), so a column whose heading has not been
    // added yet yields an empty value instead of an out-of-range read.
    if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(columns.size()))
      return {};
    if (role == Qt::DisplayRole) return columns[section].heading;
    return {};
  }

  // Call before the record goes in and EndInsertRows() after; Qt's views rely on that bracket.
  void BeginInsertRows(int first) { beginInsertRows({}, first, first); }
  void EndInsertRows() { endInsertRows(); }
  void BeginRemoveRows(int first, int last) { beginRemoveRows({}, first, last); }
  void EndRemoveRows() { endRemoveRows(); }
  void BeginInsertColumns(int first) { beginInsertColumns({}, first, first); }
  void EndInsertColumns() { endInsertColumns(); }
  void BeginRemoveColumns(int first) { beginRemoveColumns({}, first, first); }
  void EndRemoveColumns() { endRemoveColumns(); }

  std::vector<ColumnInfo> columns;

 private:
  ListCtrlRows& rows_;
};
