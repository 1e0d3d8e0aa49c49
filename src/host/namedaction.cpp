#include "namedaction.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace vellum {

namespace {

QAction *named(QAction *action, const QString &name, const QKeySequence &key, Qt::ShortcutContext context)
{
    action->setObjectName(name);
    action->setShortcut(key);
    action->setShortcutContext(context);
    return action;
}

} // namespace

QAction *AddNamedAction(QWidget *owner, const QString &name, const QString &caption, const QKeySequence &key,
                        Qt::ShortcutContext context)
{
    QAction *action = named(new QAction(caption, owner), name, key, context);
    owner->addAction(action);
    return action;
}

QAction *AddNamedMenuAction(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key,
                            Qt::ShortcutContext context)
{
    return named(menu->addAction(caption), name, key, context);
}

} // namespace vellum
