/*
 * Holds the one installed Navigator in a file-level pointer; get throws std::logic_error until
 * install has set one.
 */
#include "foundation/navigator.h"

#include <QCoreApplication>
#include <stdexcept>

namespace ravlo {

namespace {
Navigator *g_navigator = nullptr;
}

Navigator &Navigator::get()
{
    if (!g_navigator)
        throw std::logic_error("no navigator installed");
    return *g_navigator;
}

void Navigator::install(Navigator *n) { g_navigator = n; }

} // namespace ravlo
