/*
 * Turns a widget's repainting off while the guard lives and restores the earlier setting when it
 * ends. Because it restores rather than re-enables, nested guards keep repainting off until the
 * outermost one ends.
 */
#ifndef VANTOREL_UPDATES_SUSPENDED_H
#define VANTOREL_UPDATES_SUSPENDED_H

#include <QWidget>

// Suspends a widget's repainting for the lifetime of this object.
class TUpdatesSuspended {
public:
    explicit TUpdatesSuspended(QWidget* widget)
        : FWidget(widget)
        , FWasEnabled(widget->updatesEnabled())
    {
        FWidget->setUpdatesEnabled(false);
    }
    ~TUpdatesSuspended() { FWidget->setUpdatesEnabled(FWasEnabled); }
    TUpdatesSuspended(const TUpdatesSuspended&) = delete;
    TUpdatesSuspended& operator=(const TUpdatesSuspended&) = delete;

private:
    QWidget* FWidget;
    bool FWasEnabled;
};

#endif
