/*
 * Wraps an icon grid in a dialog sized for four columns by two rows of cells. A click or
 * activation in the grid records the row and accepts; Cancel rejects and leaves the pick at -1.
 */
#include "VariationsDialog.h"

#include "IconGrid.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int Columns = 4;
constexpr int Rows = 2;

} // namespace

TVariationsDialog::TVariationsDialog(QWidget* parent)
    : QDialog(parent)
    , FGrid(new TIconGrid)
{
    setObjectName(QStringLiteral("dlgVariations"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Pick the icon to keep; every one stays in the history.")));
    layout->addWidget(FGrid);
    layout->addWidget(buttons);
    const QSize cell = FGrid->gridSize();
    // Frame on both sides, two spacings and four pixels of slack around the cells.
    const int frame = 2 * FGrid->frameWidth() + FGrid->spacing() * 2 + 4;
    FGrid->setMinimumSize(Columns * cell.width() + frame, Rows * cell.height() + frame);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FGrid, &TIconGrid::EntryChosen, this, &TVariationsDialog::Pick);
}

void TVariationsDialog::SetEntries(const QList<THistoryEntry>& entries)
{
    FPicked = -1;
    FGrid->SetEntries(entries);
    // Makes the first thumbnail current without selecting it, so keyboard movement starts there.
    if (FGrid->count() > 0)
        FGrid->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

void TVariationsDialog::Pick(int index)
{
    FPicked = index;
    accept();
}
