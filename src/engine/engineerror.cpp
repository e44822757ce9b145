/*
 * Builds the error objects; an engine error's message is its entries' texts joined by line breaks.
 */
#include "engine/engineerror.h"

namespace {
QString joinMessages(const QVector<EngineErrorEntry>& entries) {
    QStringList parts;
    for (const auto& e : entries)
        parts << e.message;
    return parts.join(QLatin1Char('\n'));
}
} // namespace

AppError::AppError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

// The base is built before m_entries, so the texts are read before the list is moved away.
EngineError::EngineError(QVector<EngineErrorEntry> entries)
    : AppError(joinMessages(entries)), m_entries(std::move(entries)) {}

EngineError::EngineError(uint16_t engineCode, int32_t nativeCode, const QString& message)
    : EngineError(QVector<EngineErrorEntry>{{engineCode, nativeCode, message}}) {}
