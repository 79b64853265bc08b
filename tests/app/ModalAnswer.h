#ifndef VANTOREL_TEST_MODAL_ANSWER_H
#define VANTOREL_TEST_MODAL_ANSWER_H

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next modal window of type T from inside the event loop that the
// window runs, as a person would. Other modal windows (the progress dialog)
// are passed over.
template <typename T>
class TModalAnswer {
public:
    explicit TModalAnswer(std::function<void(T*)> answer)
        : FAnswer(std::move(answer))
    {
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start(5);
    }

    bool Answered() const { return FAnswered; }

private:
    void Poll()
    {
        T* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        FTimer.stop();
        FAnswered = true;
        FAnswer(window);
    }

    std::function<void(T*)> FAnswer;
    QTimer FTimer;
    bool FAnswered = false;
};

// What an answered message box showed.
struct TShownBox {
    QString title;
    QString text;
};

// Reads the next message box and closes it with OK.
class TMessageBoxReader : public TModalAnswer<QMessageBox> {
public:
    TMessageBoxReader()
        : TModalAnswer<QMessageBox>([this](QMessageBox* box) {
            Shown = {box->windowTitle(), box->text()};
            box->accept();
        })
    {
    }

    TShownBox Shown;
};

#endif
