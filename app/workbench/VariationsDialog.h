#ifndef VANTOREL_VARIATIONS_DIALOG_H
#define VANTOREL_VARIATIONS_DIALOG_H

#include "IconHistory.h"

#include <QDialog>

class TIconGrid;

// Shows a run's icons as a grid; clicking one picks it and closes the dialog.
class TVariationsDialog : public QDialog {
    Q_OBJECT
public:
    explicit TVariationsDialog(QWidget* parent = nullptr);

    void SetEntries(const QList<THistoryEntry>& entries);
    // The picked icon's index; -1 when cancelled.
    int Picked() const { return FPicked; }

    TIconGrid* Grid() const { return FGrid; }

private:
    void Pick(int index);

    TIconGrid* FGrid;
    int FPicked = -1;
};

#endif
