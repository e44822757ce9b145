#pragma once

#include "engine/engineerror.h"

// A file that cannot be opened, read or written (the system's refusal, a full disk, text that
// does not decode). Not a statement's fault, so its report has a title of its own, and the
// command line tells it from a failed job.
class FileError : public AppError {
public:
    using AppError::AppError;
    QString kindName() const override { return QStringLiteral("EInOutError"); }
};
