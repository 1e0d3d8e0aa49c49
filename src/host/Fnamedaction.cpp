#include "Fnamedaction.h"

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

QAction *MakeNamedAction(QObject *parent, const QString &name, const QString &caption, const QKeySequence &key,
                         Qt::ShortcutContext context)
{
    return named(new QAction(caption, parent), name, key, context);
}

QAction *AddNamedAction(QWidget *owner, const QString &name, const QString &caption, const QKeySequence &key,
                        Qt::ShortcutContext context)
{
    QAction *action = MakeNamedAction(owner, name, caption, key, context);
    owner->addAction(action);
    return action;
}

QAction *AddNamedMenuAction(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &key,
                            Qt::ShortcutContext context)
{
    return named(menu->addAction(caption), name, key, context);
}

} // namespace vellum
