#pragma once
// The QSL services in the program: the items of the QSO window's "&Labels" menu,
// submenu "QSL services" - "Merge LoTW report...", "Download LoTW confirmations",
// "Upload to LoTW...", "Merge eQSL inbox...", "Download eQSL inbox", "QSL services
// setup..." - and what they run: merges with their summary dialog, downloads,
// the upload through tqsl.

#include <QString>

#include <functional>

class QWidget;

namespace vellum {

class WindowHost;

/// Asks for the report file to merge; returns it or an empty text (cancelled).
using QslFileAsker = std::function<QString(QWidget *parent, const QString &title)>;
/// Tests answer the file question themselves; null: the file dialog.
void SetQslFileAsker(QslFileAsker asker);

void RegisterQslServiceWindows(WindowHost &host);

} // namespace vellum
