#pragma once
// Named actions with shortcuts: the object name is how tests and the key maps
// find a command, the shortcut context says which widget's keys trigger it.

#include <QKeySequence>
#include <QString>
#include <Qt>

class QAction;
class QMenu;
class QObject;
class QWidget;

namespace vellum {

/// A new action with this name, caption and shortcut, owned by parent and added
/// nowhere yet (for an item placed at a chosen position of a menu).
QAction *MakeNamedAction(QObject *parent, const QString &name, const QString &caption, const QKeySequence &key,
                         Qt::ShortcutContext context);

/// A new action of owner with this name, caption and shortcut, added to owner so
/// that its key works there (as the context says) and owner's context menu lists it.
QAction *AddNamedAction(QWidget *owner, const QString &name, const QString &caption, const QKeySequence &key,
                        Qt::ShortcutContext context);

/// A new item of menu with this name, caption and shortcut. Its key works where
/// the menu's window has the item too (add it there) or while the menu is open.
QAction *AddNamedMenuAction(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key,
                            Qt::ShortcutContext context);

} // namespace vellum
