/*
 * Lays out each placed child from its rectangle at the design width. Place records the child and
 * arranges it at once. Every resize arranges all recorded children again from their unchanged
 * design rectangles, so growth is always measured from the design width and never builds up.
 */
#include "AnchorPanel.h"

TAnchorPanel::TAnchorPanel(int designWidth, QWidget* parent)
    : QWidget(parent)
    , FDesignWidth(designWidth)
{
}

void TAnchorPanel::Place(QWidget* child, const QRect& designRect, Qt::Edges anchors)
{
    child->setParent(this);
    FPlacements.append({child, designRect, anchors});
    Arrange(FPlacements.back());
}

void TAnchorPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    for (const Placement& placement : FPlacements)
        Arrange(placement);
}

void TAnchorPanel::Arrange(const Placement& placement) const
{
    const int growth = width() - FDesignWidth;
    QRect rect = placement.designRect;
    const bool left = placement.anchors.testFlag(Qt::LeftEdge);
    const bool right = placement.anchors.testFlag(Qt::RightEdge);
    // With a design width of 900 and a panel 1000 wide, growth is 100: a child 629 wide anchored
    // on both sides becomes 729 wide, and one anchored right only moves from 756 to 856. A
    // narrower panel gives negative growth, and the width stops at 0.
    if (left && right)
        rect.setWidth(qMax(0, rect.width() + growth));
    else if (right)
        rect.moveLeft(rect.left() + growth);
    placement.child->setGeometry(rect);
}
