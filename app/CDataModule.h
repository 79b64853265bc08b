#ifndef VANTOREL_C_DATA_MODULE_H
#define VANTOREL_C_DATA_MODULE_H

#include <QObject>

// The application's data module: an empty non-visual container that lives from
// start-up to shutdown.
class TdmIcon : public QObject {
    Q_OBJECT
public:
    explicit TdmIcon(QObject* parent = nullptr);
};

extern TdmIcon* dmIcon;

#endif
