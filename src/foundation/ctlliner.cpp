/*
 * Draws a two-line etched separator whose height comes from a twip conversion. The widget
 * stretches in width, keeps that height fixed through resizes, takes no focus and lets mouse
 * events pass through to what lies below.
 */
#include "foundation/ctlliner.h"
#include "foundation/twips.h"

#include <QPainter>

namespace ravlo {

CtlLiner::CtlLiner(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CtlLiner1"));
    setFixedHeight(twipsToPixels(30, this));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

QSize CtlLiner::sizeHint() const { return {twipsToPixels(6015, this), twipsToPixels(30, this)}; }

void CtlLiner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // At 96 dpi the highlight line lands on the second pixel row.
    const int y2 = qBound(1, twipsToPixels(20, this), qMax(1, height() - 1));
    // The shadow line always sits on row 0, and y2 is at least 1, so the highlight never draws
    // over it.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(0, 0, width(), 0);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(0, y2, width(), y2);
}

void CtlLiner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The twip height is worked out again on every resize rather than kept from construction;
    // setFixedHeight is called only when the height has changed.
    const int h = twipsToPixels(30, this);
    if (height() != h)
        setFixedHeight(h);
}

} // namespace ravlo
