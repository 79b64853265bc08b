#include "IconGrid.h"

#include <QFontMetrics>

namespace {

constexpr int CellWidth = 112;
constexpr int CaptionLines = 2;

} // namespace

TIconGrid::TIconGrid(QWidget* parent)
    : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setWrapping(true);
    setWordWrap(true);
    setUniformItemSizes(true);
    setIconSize(QSize(ThumbnailSize, ThumbnailSize));
    setGridSize(QSize(CellWidth, ThumbnailSize + (CaptionLines + 1) * fontMetrics().height()));
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { emit EntryChosen(row(item)); });
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { emit EntryChosen(row(item)); });
}

void TIconGrid::SetEntries(const QList<THistoryEntry>& entries)
{
    clear();
    const QFontMetrics metrics = fontMetrics();
    for (const THistoryEntry& entry : entries) {
        const QString prompt = metrics.elidedText(QString(entry.provenance.prompt).replace(u'\n', u' '), Qt::ElideRight,
                                                  CellWidth - 8);
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(entry.icon)),
                                         QStringLiteral("%1\nSeed %2").arg(prompt).arg(entry.provenance.seed));
        item->setToolTip(entry.provenance.prompt);
        addItem(item);
    }
}
