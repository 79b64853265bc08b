/*
 * Turns the exception currently being handled into text for error boxes and shows messages in a
 * modal box. The message comes from SDError, from std::exception::what(), or is a fixed fallback.
 * The kind is the type name, demangled where cxxabi.h is available.
 */
#include "ErrorBox.h"

#include "SDError.h"

#include <QMessageBox>

#include <new>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#endif

namespace {

QString readableTypeName(const std::type_info& type)
{
#if __has_include(<cxxabi.h>)
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    // If demangling fails, the raw name from type_info is used instead.
    if (status == 0 && name)
        return QString::fromUtf8(name.get());
#endif
    return QString::fromUtf8(type.name());
}

} // namespace

QString WithFinalDot(const QString& message)
{
    // Examples: "Failed" ends in 'd' (100 > 46) and becomes "Failed.". "Done." ends in '.' and is
    // unchanged. "(x)" ends in ')' (41) and is also unchanged.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

QString CurrentErrorMessage()
{
    try {
        // Rethrows the exception in flight so the catch clauses sort it by type. SDError is tried
        // first, so its own message is used for it.
        throw;
    } catch (const SDError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString CurrentErrorKind()
{
    try {
        throw;
    } catch (const std::exception& error) {
        return readableTypeName(typeid(error));
    } catch (...) {
        return QStringLiteral("Exception");
    }
}

void ShowErrorBox(QWidget* parent, const QString& message)
{
    QMessageBox::critical(parent, QStringLiteral("Error"), WithFinalDot(message), QMessageBox::Ok);
}
