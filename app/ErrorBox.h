#ifndef VANTOREL_ERROR_BOX_H
#define VANTOREL_ERROR_BOX_H

#include <QString>

class QWidget;

// The message as an error box shows it: a "." is appended when the last
// character's code is above that of ".".
QString WithFinalDot(const QString& message);

// The message of the exception currently being handled; call only inside a catch.
QString CurrentErrorMessage();
// The kind of the exception currently being handled, such as "SDError".
QString CurrentErrorKind();

// Modal box titled "Error" with an OK button.
void ShowErrorBox(QWidget* parent, const QString& message);

// Runs a UI handler so that no exception leaves it: whatever it throws is shown
// in the "Error" box and the event loop goes on.
template <typename Handler>
void Guarded(QWidget* parent, Handler&& handler) noexcept
{
    try {
        handler();
    } catch (...) {
        ShowErrorBox(parent, CurrentErrorMessage());
    }
}

#endif
