/*
 * Presents a list of QSOs as a flat table whose columns are the field numbers of a report
 * definition, and builds each cell's text only when a view asks for it. Show and Forget reset the
 * model around a change of list. FollowChange keeps the list and the views in step when a single
 * QSO is added, removed or moved.
 */
#include "Flogbookmodel.h"

#include "logstore/Ftext.h"

#include <algorithm>

namespace vellum {

LogbookModel::LogbookModel(LogbookSources sources, QObject *parent)
    : QAbstractTableModel(parent), m_cells(sources, DefaultNoteWidth)
{
}

int LogbookModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_list ? 0 : static_cast<int>(m_list->Count());
}

int LogbookModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_definition.columns.size());
}

QVariant LogbookModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_list || index.row() >= m_list->Count() ||
        index.column() >= static_cast<int>(m_definition.columns.size()))
        return {};
    const int field = m_definition.columns[static_cast<std::size_t>(index.column())];
    if (role == Qt::TextAlignmentRole) {
        switch (LogbookFieldTable[static_cast<std::size_t>(field)].align) {
        case PrintAlign::Right: return int(Qt::AlignRight | Qt::AlignVCenter);
        case PrintAlign::Center: return int(Qt::AlignCenter);
        case PrintAlign::Left: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    // The shown row number starts at 1, so row 0 displays Number 1.
    return ScreenText(m_cells.Cell(field, *m_list->At(index.row()), index.row() + 1));
}

QVariant LogbookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= static_cast<int>(m_definition.columns.size()))
        return {};
    return QString::fromLatin1(LogbookFieldTable[m_definition.columns[static_cast<std::size_t>(section)]].name);
}

void LogbookModel::Show(const ReportDefinition &definition, LogbookList &list)
{
    beginResetModel();
    m_definition = definition;
    // Cells are rebuilt with the new definition's note width, keeping the existing sources.
    m_cells = LogbookCells(m_cells.Sources(), definition.noteWidth);
    m_list = &list;
    endResetModel();
}

void LogbookModel::Forget()
{
    beginResetModel();
    m_list = nullptr;
    endResetModel();
}

std::int64_t LogbookModel::FollowChange(std::int64_t leavingRow, const TQsoRec *added)
{
    if (!m_list)
        return -1;
    if (!added) {
        if (leavingRow >= 0)
            dropRow(leavingRow);
        return -1;
    }
    const std::int64_t place = m_list->PlaceOf(added);
    if (leavingRow < 0) {
        addRow(place, added);
        return place;
    }
    // PlaceOf is measured while the leaving row is still in the list, so a later place loses one.
    // Leaving row 3 with place 7 moves the record to row 6 and repaints rows 3 to 6; place 2 stays
    // 2 and repaints rows 2 to 3.
    const std::int64_t row = place > leavingRow ? place - 1 : place; // its place once it has left
    m_list->MoveRow(leavingRow, row, added);
    rowsChanged(std::min(row, leavingRow), std::max(row, leavingRow));
    return row;
}

void LogbookModel::rowsChanged(std::int64_t first, std::int64_t last)
{
    emit dataChanged(index(static_cast<int>(first), 0), index(static_cast<int>(last), std::max(0, columnCount() - 1)));
}

void LogbookModel::dropRow(std::int64_t row)
{
    // The list changes between begin and end, so views see the row count both before and after the
    // change.
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    m_list->RemoveAt(row);
    endRemoveRows();
}

void LogbookModel::addRow(std::int64_t row, const TQsoRec *qso)
{
    beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
    m_list->InsertAt(row, qso);
    endInsertRows();
}

} // namespace vellum
