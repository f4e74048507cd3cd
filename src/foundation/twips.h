#pragma once

class QWidget;

namespace ravlo {

// Sizes in the screens' layouts are given in twips: 1440 to the logical inch,
// so 15 twips make one pixel at 96 dpi.
int twipsToPixels(int twips, const QWidget *reference = nullptr);
int pixelsToTwips(int pixels, const QWidget *reference = nullptr);

} // namespace ravlo
