#ifndef VANTOREL_SD_ERROR_H
#define VANTOREL_SD_ERROR_H

#include <QString>
#include <stdexcept>

// The one error class that this program's own code raises: a fixed English message.
class SDError : public std::runtime_error {
public:
    explicit SDError(const QString& message) : std::runtime_error(message.toStdString()) {}

    QString message() const { return QString::fromUtf8(what()); }
};

#endif
