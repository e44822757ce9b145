#pragma once

// What the writers say when a file cannot be written: the system's own reason with its errno
// name, so that "disk full" and "read-only" are told apart in one line.

#include <QString>

// "No space left on device (ENOSPC)"; "" for 0.
QString systemReason(int err);

// The system's reason why a file at path cannot be written, or "" when it can be: its folder
// must exist and take a new file (one is created there and removed again), and the path must
// not be a folder or a file that cannot be replaced. Asked before a long job, so that the job
// does not run for nothing.
QString writeProblem(const QString& path);
