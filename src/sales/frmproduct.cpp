#include "sales/frmproduct.h"

#include "foundation/reportview.h"
#include "foundation/twips.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ravlo {

namespace {
// Twips. The list leaves 1800 of the height to the bar, the search and the footer.
constexpr int kLeft = 25;
constexpr int kListTop = 900;
constexpr int kButtonWidth = 1000;
constexpr int kButtonHeight = 375;
constexpr int kButtonStep = 1100;
} // namespace

frmProduct::frmProduct(QWidget *parent) : MasterList(MasterTables::product(), parent)
{
    // Several rows at once (Ctrl, Shift); the commands act on the row clicked last.
    lvList->setMultiSelect(true);
    // The base class's constructor placed the controls its own way.
    layoutControls();
}

void frmProduct::layoutControls()
{
    auto px = [this](int twips) { return twipsToPixels(twips, this); };
    const int inner = pixelsToTwips(width(), this);
    const int innerHeight = pixelsToTwips(height(), this);
    const int listHeight = qMax(600, innerHeight - 1800);

    shpBar->setGeometry(px(kLeft), px(50), px(inner - 50), px(360));
    lblTitle->setGeometry(0, 0, shpBar->width(), shpBar->height());
    placeSearchRow(kLeft + 60);
    lvList->setGeometry(px(kLeft), px(kListTop), px(inner - 50), px(listHeight));

    const int footerTop = kListTop + listHeight + 60;
    const int footerHeight = qMax(kButtonHeight + 120, innerHeight - footerTop - 50);
    fraLeft->setGeometry(px(kLeft), px(footerTop), px(inner - 50), px(footerHeight));
    const int footerWidth = inner - 50;
    const int top = (footerHeight - kButtonHeight) / 2;
    // New, Update, Delete, Refresh from the left; Export and Close at the right edge.
    for (int i = 0; i < commandButtons.size(); ++i) {
        const int left = i < 4 ? 100 + i * kButtonStep : footerWidth - (i == 4 ? 2200 : 1100);
        commandButtons.at(i)->setGeometry(px(left), px(top), px(kButtonWidth), px(kButtonHeight));
    }
}

} // namespace ravlo
