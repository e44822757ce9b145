#pragma once

#include <QString>
#include <QVector>
#include <cstdint>
#include <stdexcept>

// The base of every error the program raises on purpose. The error reporter reads its kind
// name and message; the kind names follow the classic data-access layer's class names because
// error files and logs written by earlier versions show them.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message);
    virtual QString kindName() const { return QStringLiteral("Exception"); }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// One entry of a database engine error: the engine's code (high byte category, low byte code
// within it), the server's own code (Firebird: SQLCODE) and the text.
struct EngineErrorEntry {
    uint16_t engineCode = 0;
    int32_t nativeCode = 0;
    QString message;
};

class EngineError : public AppError {
public:
    explicit EngineError(QVector<EngineErrorEntry> entries);
    EngineError(uint16_t engineCode, int32_t nativeCode, const QString& message);
    QString kindName() const override { return QStringLiteral("EDBEngineError"); }
    const QVector<EngineErrorEntry>& entries() const { return m_entries; }

private:
    QVector<EngineErrorEntry> m_entries;
};

// A value that cannot be converted to the type asked for.
class ConvertError : public AppError {
public:
    using AppError::AppError;
    QString kindName() const override { return QStringLiteral("EConvertError"); }
};

// Errors of the data-set layer itself (a field that does not exist, a closed data set ...).
class DatabaseError : public AppError {
public:
    using AppError::AppError;
    QString kindName() const override { return QStringLiteral("EDatabaseError"); }
};
