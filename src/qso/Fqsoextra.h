#pragma once
// The QSO window's panel of further fields: name, QTH, the worked station's grid
// (the form's grid field, typed here too), the own grid and power, the LoTW and eQSL states with
// their dates, the park and summit references, and a table of every other
// extended field of the QSO. It shows the entry's state and passes edits to it.

#include "qsoentry.h"

#include <QWidget>

#include <array>

class QLineEdit;
class QTableWidget;

namespace vellum {

/// The control names of the panel besides those of its fields (ExtraPanelFields).
inline constexpr const char *ExtraPanelControl = "FQso_Extra";
/// The worked station's grid: the form's grid field, typed and checked as there.
inline constexpr const char *ExtraGridControl = "FQso_ExtraGrid";
inline constexpr const char *ExtraTableControl = "FQso_OtherFields";
inline constexpr const char *ExtraAddRowControl = "FQso_AddField";
inline constexpr const char *ExtraRemoveRowControl = "FQso_RemoveField";

class TQsoExtraPanel : public QWidget {
    Q_OBJECT
public:
    TQsoExtraPanel(QsoEntry &entry, QWidget *parent);

    /// Shows the entry's extended fields; widgets are touched only where they differ.
    void ShowEntry();
    /// Puts the focus on the control of a failed check.
    void FocusProblem(const ExtraProblem &problem);

    /// Sizes the lines and the table for the fonts the window style gave.
    void FitWidths();

private:
    QWidget *makeControl(int panelField);
    QWidget *makeGrid();
    void showGrid();
    QWidget *makeTable();
    void showTable();
    void tableEdited(int row);
    void addRow();
    void removeRow();

    QsoEntry &m_entry;
    bool m_showing = false;
    std::array<QWidget *, ExtraPanelFieldCount> m_controls{};
    QLineEdit *m_grid = nullptr;
    QTableWidget *m_table = nullptr;
};

} // namespace vellum
