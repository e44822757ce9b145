#pragma once

// The process that reads .xls workbooks for the program. FreeXL trusts the lengths inside the
// file: a crafted or badly damaged .xls can make it read past its buffers, crash or loop, and
// whether it does cannot be told in advance. So FreeXL runs only in a child process, which opens
// the workbook, lists its sheets, and streams the cells of each sheet the program asks for in
// the framing of xlsstream.h. A crash takes only the child down.

#include <QByteArray>
#include <sys/types.h>

struct XlsChildLimits {
    // CPU time the child may take, and the longest the program waits for its next byte; a
    // legacy workbook is at most a few hundred MB and parses in seconds.
    int seconds = 60;
    // Memory the child may take on top of what it starts with: a full legacy sheet (65,536 x
    // 256 cells) fits well within it; a damaged file that claims more is refused.
    long memoryMb = 1024;
};

// The limits every new child gets (the fuzz target shortens the time).
XlsChildLimits& xlsChildLimits();

// Starts a child reading the file at path (in the file system's encoding). Returns its process
// id and the program's end of the socket to it in *socket, or -1 with errno set.
pid_t startXlsChild(const QByteArray& path, int* socket);
