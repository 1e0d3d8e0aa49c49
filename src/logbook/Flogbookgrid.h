// The logbook's grid: a table view of rows of one height that keeps nothing per row.
//
// A QTableView keeps an entry per row in its vertical header and walks all of them
// when a row is inserted or removed (a few milliseconds on a million QSOs). The
// logbook's rows are all alike, so this view works out a row's place from its
// number and only the column header keeps state.
#pragma once

#include <QAbstractItemView>

class QHeaderView;

namespace vellum {

class LogbookGrid : public QAbstractItemView
{
    Q_OBJECT
public:
    explicit LogbookGrid(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;
    QHeaderView *horizontalHeader() const { return m_header; }
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }
    int firstShownRow() const;

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent *event) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

private:
    int rowCount() const;
    int columnCount() const;
    int shownRows() const; ///< whole rows the viewport holds
    int rowAtY(int y) const;
    QRect rowsRect(int top, int bottom) const; ///< the shown part of rows top to bottom
    void paintCell(QPainter &painter, const QModelIndex &index, const QRect &cell);
    void countChanged();

    QHeaderView *m_header;
    int m_rowHeight = 20;
};

} // namespace vellum
