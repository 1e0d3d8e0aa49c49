#include "Fmenulayout.h"

#include <QAction>

#include <algorithm>

namespace vellum {

int MenuPlaceOf(const MenuLayout &layout, const QString &name)
{
    for (std::size_t i = 0; i < layout.items.size(); ++i)
        if (name == QLatin1String(layout.items[i]))
            return static_cast<int>(i);
    return -1;
}

std::vector<QAction *> InDocumentedOrder(const MenuLayout &layout, std::vector<QAction *> actions)
{
    const auto place = [&](const QAction *action) {
        const int at = MenuPlaceOf(layout, action->objectName());
        return at < 0 ? static_cast<int>(layout.items.size()) : at;
    };
    std::stable_sort(actions.begin(), actions.end(),
                     [&](const QAction *a, const QAction *b) { return place(a) < place(b); });
    return actions;
}

} // namespace vellum
