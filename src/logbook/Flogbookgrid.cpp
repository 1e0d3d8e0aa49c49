/*
 * Shows a flat model as a grid in which every row has the same height, so a row's place follows
 * from its number and the vertical scroll bar's value is simply the first row shown. Only the
 * column header keeps state: it supplies column positions, widths, order and the horizontal
 * offset, while the row count is read from the model each time. Changes to the row count, to the
 * row height, and section resizes or moves all end in countChanged, which recomputes the scroll
 * ranges and the header's geometry and then repaints. Painting walks only the rows and columns
 * inside the damaged rectangle and draws the grid lines itself.
 */
#include "Flogbookgrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include <algorithm>

namespace vellum {

LogbookGrid::LogbookGrid(QWidget *parent) : QAbstractItemView(parent), m_header(new QHeaderView(Qt::Horizontal, this))
{
    m_header->setObjectName(QStringLiteral("LogbookGridHeader"));
    m_header->setSectionsClickable(false);
    m_header->setHighlightSections(false);
    // A resized or moved section changes both the scrollable width and what each pixel shows, so
    // either one recomputes the geometry and repaints.
    connect(m_header, &QHeaderView::sectionResized, this, [this] { countChanged(); });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] { countChanged(); });
    connect(m_header, &QHeaderView::geometriesChanged, this, [this] { updateGeometries(); });
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollMode(ScrollPerPixel);
}

void LogbookGrid::setModel(QAbstractItemModel *model)
{
    // Every connection from the old model to this view is dropped first, so its signals no longer
    // reach countChanged once it has been replaced.
    if (QAbstractItemModel *old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QAbstractItemView::setModel(model);
    m_header->setModel(model);
    if (!model)
        return;
    // Insertions come through the rowsInserted override. Removals, resets and layout changes have
    // no such hook here, so they are followed through these signals.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { countChanged(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { countChanged(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { countChanged(); });
    countChanged();
}

void LogbookGrid::setColumnWidth(int column, int width) { m_header->resizeSection(column, width); }

int LogbookGrid::columnWidth(int column) const { return m_header->sectionSize(column); }

void LogbookGrid::setRowHeight(int height)
{
    // Kept at one pixel or more, because shownRows, rowAtY and paintEvent divide by it.
    m_rowHeight = std::max(1, height);
    countChanged();
}

int LogbookGrid::rowCount() const { return model() ? model()->rowCount(rootIndex()) : 0; }

int LogbookGrid::columnCount() const { return model() ? model()->columnCount(rootIndex()) : 0; }

// Only whole rows count: a 95-pixel viewport with 20-pixel rows gives 4. A tiny viewport still
// counts as 1, so page steps stay positive.
int LogbookGrid::shownRows() const { return std::max(1, viewport()->height() / m_rowHeight); }

int LogbookGrid::firstShownRow() const { return verticalScrollBar()->value(); }

int LogbookGrid::rowAtY(int y) const { return firstShownRow() + (y >= 0 ? y / m_rowHeight : -1); }

QRect LogbookGrid::rowsRect(int top, int bottom) const
{
    // Both ends are clipped to the shown rows plus the partly shown one below them. With first row
    // 100, 30 shown and rows 90 to 110 asked for, the rectangle starts at y 0 and spans 11 rows;
    // rows wholly outside give an empty rectangle.
    const int first = firstShownRow();
    top = std::max(top, first);
    bottom = std::min(bottom, first + shownRows());
    if (top > bottom)
        return {};
    return {0, (top - first) * m_rowHeight, viewport()->width(), (bottom - top + 1) * m_rowHeight};
}

QRect LogbookGrid::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.parent() != rootIndex())
        return {};
    return {m_header->sectionViewportPosition(index.column()), (index.row() - firstShownRow()) * m_rowHeight,
            m_header->sectionSize(index.column()), m_rowHeight};
}

void LogbookGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const int row = index.row();
    const int first = firstShownRow();
    const int shown = shownRows();
    int top = first;
    // top starts as the current first row, so EnsureVisible leaves an already shown row alone.
    // With 30 shown, first 100 and row 140, top becomes 111 and the row sits at the bottom.
    switch (hint) {
    case EnsureVisible:
        if (row < first)
            top = row;
        else if (row >= first + shown)
            top = row - shown + 1;
        break;
    case PositionAtTop: top = row; break;
    case PositionAtBottom: top = row - shown + 1; break;
    case PositionAtCenter: top = row - shown / 2; break;
    }
    verticalScrollBar()->setValue(top);
    const int left = m_header->sectionPosition(index.column());
    const int right = left + m_header->sectionSize(index.column());
    QScrollBar *across = horizontalScrollBar();
    // Horizontally the column is only brought into view. Its left edge is shown if it starts left
    // of the view; otherwise the view moves just far enough for its right edge, but never past its
    // left edge.
    if (left < across->value())
        across->setValue(left);
    else if (right > across->value() + viewport()->width())
        across->setValue(std::min(left, right - viewport()->width()));
}

QModelIndex LogbookGrid::indexAt(const QPoint &point) const
{
    const int row = rowAtY(point.y());
    const int column = m_header->logicalIndexAt(point.x());
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    return model()->index(row, column, rootIndex());
}

QModelIndex LogbookGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int rows = rowCount();
    if (rows == 0 || columnCount() == 0)
        return {};
    const QModelIndex current = currentIndex();
    int row = current.isValid() ? current.row() : 0;
    int column = current.isValid() ? current.column() : 0;
    // Previous and Next move by rows, like Up and Down, not along the columns.
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious: --row; break;
    case MoveDown:
    case MoveNext: ++row; break;
    case MovePageUp: row -= shownRows(); break;
    case MovePageDown: row += shownRows(); break;
    case MoveHome: row = 0; break;
    case MoveEnd: row = rows - 1; break;
    case MoveLeft: column = std::max(0, column - 1); break;
    case MoveRight: column = std::min(columnCount() - 1, column + 1); break;
    }
    // Only the row needs clamping here: with 50 rows, row 45 and 10 shown, PageDown gives 55 and
    // lands on row 49.
    return model()->index(std::clamp(row, 0, rows - 1), column, rootIndex());
}

int LogbookGrid::horizontalOffset() const { return horizontalScrollBar()->value(); }

// In pixels, although the scroll bar counts rows: first row 100 at 20 pixels gives 2000.
int LogbookGrid::verticalOffset() const { return firstShownRow() * m_rowHeight; }

void LogbookGrid::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    const int rows = rowCount();
    const QRect area = rect.normalized();
    // Selection is always by whole rows: the rectangle's vertical span picks the rows, and every
    // column of them is selected.
    const int top = std::max(0, rowAtY(area.top()));
    const int bottom = std::min(rows - 1, rowAtY(area.bottom()));
    QItemSelection selection;
    if (top <= bottom && columnCount() > 0)
        selection.select(model()->index(top, 0, rootIndex()), model()->index(bottom, columnCount() - 1, rootIndex()));
    // An empty selection is still passed on, so a clearing command takes effect even when the
    // rectangle covers no rows.
    selectionModel()->select(selection, command);
}

QRegion LogbookGrid::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QItemSelectionRange &range : selection)
        region += rowsRect(range.top(), range.bottom());
    return region;
}

void LogbookGrid::updateGeometries()
{
    const int headerHeight = m_header->isHidden() ? 0 : m_header->sizeHint().height();
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect shown = viewport()->geometry();
    m_header->setGeometry(shown.left(), shown.top() - headerHeight, shown.width(), headerHeight);
    QScrollBar *down = verticalScrollBar();
    // The vertical range is in rows, so 1000 rows with 30 shown gives 0 to 970 and the last page
    // is full. The horizontal range is in pixels, taken from the header's total length.
    down->setRange(0, std::max(0, rowCount() - shownRows()));
    down->setSingleStep(1);
    down->setPageStep(shownRows());
    QScrollBar *across = horizontalScrollBar();
    across->setRange(0, std::max(0, m_header->length() - shown.width()));
    across->setSingleStep(std::max(1, fontMetrics().averageCharWidth() * 2));
    across->setPageStep(shown.width());
    m_header->setOffset(across->value());
    QAbstractItemView::updateGeometries();
}

void LogbookGrid::scrollContentsBy(int dx, int)
{
    if (dx != 0)
        m_header->setOffset(horizontalScrollBar()->value());
    viewport()->update();
}

void LogbookGrid::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    countChanged();
}

// The base class would find the changed cells' rectangles one by one: hundreds of
// thousands when a QSO moves far in the list.
void LogbookGrid::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    // A single cell goes through the base class. A larger range repaints the shown rows it covers
    // as one rectangle, whatever its columns and roles.
    if (topLeft == bottomRight) {
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    if (topLeft.isValid() && bottomRight.isValid())
        viewport()->update(rowsRect(topLeft.row(), bottomRight.row()));
}

void LogbookGrid::countChanged()
{
    updateGeometries();
    viewport()->update();
}

void LogbookGrid::paintCell(QPainter &painter, const QModelIndex &index, const QRect &cell)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    if (selectionModel() && selectionModel()->isSelected(index))
        option.state |= QStyle::State_Selected;
    if (index == currentIndex() && hasFocus())
        option.state |= QStyle::State_HasFocus;
    itemDelegateForIndex(index)->paint(&painter, option, index);
}

void LogbookGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const int first = firstShownRow();
    // Only rows touched by the damaged rectangle are painted, stopping at the model's last row.
    const int last = std::min(rowCount() - 1, first + event->rect().bottom() / m_rowHeight);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor grid = QColor::fromRgba(
        static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    for (int row = std::max(first, first + event->rect().top() / m_rowHeight); row <= last; ++row) {
        const int y = (row - first) * m_rowHeight;
        // Columns go in visual order, so moved sections paint where the header shows them; hidden
        // sections and those outside the damage are skipped.
        for (int visual = 0; visual < m_header->count(); ++visual) {
            const int column = m_header->logicalIndex(visual);
            const int x = m_header->sectionViewportPosition(column);
            const int width = m_header->sectionSize(column);
            if (m_header->isSectionHidden(column) || x + width <= event->rect().left() || x > event->rect().right())
                continue;
            // The cell is one pixel narrower and shorter than its slot, which leaves the right and
            // bottom pixels for the grid lines drawn next.
            paintCell(painter, model()->index(row, column, rootIndex()), QRect(x, y, width - 1, m_rowHeight - 1));
            painter.setPen(grid);
            painter.drawLine(x + width - 1, y, x + width - 1, y + m_rowHeight - 1);
        }
        painter.setPen(grid);
        painter.drawLine(0, y + m_rowHeight - 1, m_header->length() - horizontalOffset(), y + m_rowHeight - 1);
    }
}

} // namespace vellum
