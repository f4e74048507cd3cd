/*
 * Keeps at most one live window per C++ type in a static hash of QPointers; an entry leaves on
 * unload or when its window is destroyed.
 */
#include "foundation/forms.h"

namespace ravlo {

QHash<std::type_index, QPointer<QWidget>> &Forms::registry()
{
    static QHash<std::type_index, QPointer<QWidget>> r;
    return r;
}

void Forms::remember(std::type_index type, QWidget *w)
{
    registry().insert(type, w);
    QObject::connect(w, &QObject::destroyed, [type, w] {
        auto it = registry().find(type);
        // The entry is dropped only when it is empty or still holds this widget, so a newer window
        // of the same type stays registered.
        if (it != registry().end() && (it->isNull() || it->data() == w))
            registry().erase(it);
    });
}

void Forms::unloadWidget(QWidget *w)
{
    if (!w)
        return;
    for (auto it = registry().begin(); it != registry().end(); ++it) {
        if (it->data() == w) {
            registry().erase(it);
            break;
        }
    }
    w->hide();
    w->deleteLater();
}

void Forms::unloadAll()
{
    const auto all = registry().values();
    registry().clear();
    for (const auto &w : all)
        delete w.data();
}

} // namespace ravlo
