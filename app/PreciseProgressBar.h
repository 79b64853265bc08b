#ifndef VANTOREL_PRECISE_PROGRESS_BAR_H
#define VANTOREL_PRECISE_PROGRESS_BAR_H

#include <QProgressBar>

// A progress bar from 0 to 100 that keeps its value in double precision; the
// drawn bar follows it in steps of a ten-thousandth.
class TPreciseProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TPreciseProgressBar(QWidget* parent = nullptr);

    double Value() const { return FValue; }
    void SetValue(double value);

private:
    static constexpr int Resolution = 10000;

    double FValue = 0.0;
};

#endif
