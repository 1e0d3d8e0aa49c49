#pragma once
// The documented order of a menu's items, shared by the main window and the QSO
// window: items other subsystems register take their documented place.

#include <QString>

#include <vector>

class QAction;

namespace vellum {

/// A menu's documented items in order, by object name (a submenu by its menu's name).
struct MenuLayout {
    const char *menu;
    std::vector<const char *> items;
};

/// The place of a name among the layout's items; -1 when the layout does not name it.
int MenuPlaceOf(const MenuLayout &layout, const QString &name);

/// The actions in the layout's order, the ones it does not name after them in the
/// order they came.
std::vector<QAction *> InDocumentedOrder(const MenuLayout &layout, std::vector<QAction *> actions);

} // namespace vellum
