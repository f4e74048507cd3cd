/*
 * Converts between twips and pixels using the vertical logical DPI of the reference widget, else
 * the primary screen, else 96.
 */
#include "foundation/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace ravlo {

namespace {
double logicalDpi(const QWidget *reference)
{
    if (reference)
        return reference->logicalDpiY();
    if (auto *screen = QGuiApplication::primaryScreen())
        return screen->logicalDotsPerInchY();
    // Reached only when there is no reference widget and no primary screen.
    return 96.0;
}
} // namespace

int twipsToPixels(int twips, const QWidget *reference)
{
    // At 96 dpi, 300 twips give 300 × 96 / 1440 = 20 pixels, rounded to the nearest pixel.
    return int(std::lround(twips * logicalDpi(reference) / 1440.0));
}

int pixelsToTwips(int pixels, const QWidget *reference)
{
    return int(std::lround(pixels * 1440.0 / logicalDpi(reference)));
}

} // namespace ravlo
