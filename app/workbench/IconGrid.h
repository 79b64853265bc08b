#ifndef VANTOREL_ICON_GRID_H
#define VANTOREL_ICON_GRID_H

#include "IconHistory.h"

#include <QListWidget>

// Icons as a grid of thumbnails, each captioned with its prompt and seed.
class TIconGrid : public QListWidget {
    Q_OBJECT
public:
    static constexpr int ThumbnailSize = 64;

    explicit TIconGrid(QWidget* parent = nullptr);

    void SetEntries(const QList<THistoryEntry>& entries);
    // Puts `entries` in front, each before the one added earlier (as a history
    // adding them in order has them), keeping at most `capacity` thumbnails.
    void Prepend(const QList<THistoryEntry>& entries, qsizetype capacity);

private:
    QListWidgetItem* ItemOf(const THistoryEntry& entry) const;

signals:
    // A thumbnail was clicked or activated from the keyboard.
    void EntryChosen(int index);
};

#endif
