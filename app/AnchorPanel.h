#ifndef VANTOREL_ANCHOR_PANEL_H
#define VANTOREL_ANCHOR_PANEL_H

#include <QList>
#include <QRect>
#include <QWidget>

// A panel whose children sit at fixed places of a design width. A child
// anchored left and right widens with the panel; one anchored right only
// moves with the panel's right edge.
class TAnchorPanel : public QWidget {
    Q_OBJECT
public:
    TAnchorPanel(int designWidth, QWidget* parent = nullptr);

    void Place(QWidget* child, const QRect& designRect, Qt::Edges anchors = Qt::LeftEdge | Qt::TopEdge);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Placement {
        QWidget* child;
        QRect designRect;
        Qt::Edges anchors;
    };
    void Arrange(const Placement& placement) const;

    int FDesignWidth;
    QList<Placement> FPlacements;
};

#endif
