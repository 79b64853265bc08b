/*
 * Shows history entries as a wrapping, static icon-mode list with equal cells, each holding a
 * thumbnail and a two-line caption of the elided prompt and the seed. A click and an activation
 * both emit EntryChosen with the item's row, which is the entry's position in the list as the grid
 * holds it.
 */
#include "IconGrid.h"

#include <QFontMetrics>
#include <QtMath>

namespace {

constexpr int CellWidth = 128;
constexpr int CaptionLines = 2;
// Room the view keeps beside a caption in its cell.
constexpr int CaptionMargin = 24;

} // namespace

TIconGrid::TIconGrid(QWidget* parent)
    : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setWordWrap(false);
    setUniformItemSizes(true);
    setIconSize(QSize(ThumbnailSize, ThumbnailSize));
    // Height fits the thumbnail, the caption's two lines and one more line of room: with a
    // 16-pixel font, 64 + 3 × 16 = 112.
    setGridSize(QSize(CellWidth, ThumbnailSize + (CaptionLines + 1) * fontMetrics().height()));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { emit EntryChosen(row(item)); });
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { emit EntryChosen(row(item)); });
}

void TIconGrid::SetEntries(const QList<THistoryEntry>& entries)
{
    clear();
    for (const THistoryEntry& entry : entries)
        addItem(ItemOf(entry));
}

void TIconGrid::Prepend(const QList<THistoryEntry>& entries, qsizetype capacity)
{
    for (const THistoryEntry& entry : entries)
        insertItem(0, ItemOf(entry));
    // Trims from the end, where the oldest thumbnails sit; takeItem hands the item back, so it is
    // deleted here.
    while (count() > capacity)
        delete takeItem(count() - 1);
}

QListWidgetItem* TIconGrid::ItemOf(const THistoryEntry& entry) const
{
    const QString prompt = fontMetrics().elidedText(QString(entry.provenance.prompt).replace(u'\n', u' '),
                                                    Qt::ElideRight, CellWidth - CaptionMargin);
    // Scaled once here rather than at every paint.
    const int side = qCeil(ThumbnailSize * devicePixelRatioF());
    QPixmap thumbnail = QPixmap::fromImage(entry.icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    thumbnail.setDevicePixelRatio(devicePixelRatioF());
    auto* item = new QListWidgetItem(QIcon(thumbnail), QStringLiteral("%1\nSeed %2").arg(prompt).arg(entry.provenance.seed));
    item->setToolTip(entry.provenance.prompt);
    return item;
}
