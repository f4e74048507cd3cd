#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <typeindex>

namespace ravlo {

// One instance per window class: created on first use, forgotten when unloaded
// (closed with WA_DeleteOnClose or deleted), so the next use starts fresh.
class Forms {
public:
    template <class T>
    static T *get()
    {
        if (T *w = find<T>())
            return w;
        T *w = new T;
        remember(typeid(T), w);
        return w;
    }

    template <class T>
    static T *find()
    {
        auto it = registry().find(std::type_index(typeid(T)));
        return it == registry().end() ? nullptr : static_cast<T *>(it->data());
    }

    template <class T>
    static bool isLoaded() { return find<T>() != nullptr; }

    // Forgets and deletes the window.
    template <class T>
    static void unload() { unloadWidget(find<T>()); }
    static void unloadWidget(QWidget *w);
    // Deletes every window (tests, end of program).
    static void unloadAll();

private:
    static QHash<std::type_index, QPointer<QWidget>> &registry();
    static void remember(std::type_index type, QWidget *w);
};

} // namespace ravlo
