#pragma once

// A small tmpfs for the tests of what the program says when a disk is full.

#include "servers.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

// A tmpfs (64 KiB unless told) mounted for one test and filled to the last byte on request. Mounting needs
// root; elsewhere the test is skipped (and fails under CI, which runs as root).
class SmallFilesystem {
public:
    explicit SmallFilesystem(const QString& options = QStringLiteral("size=64k")) {
        if (geteuid() != 0) {
            m_why = QStringLiteral("mounting a tmpfs needs root");
            return;
        }
        QProcess p;
        p.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          options, QStringLiteral("tmpfs"), m_dir.path()});
        p.waitForFinished();
        m_mounted = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!m_mounted)
            m_why = QString::fromUtf8(p.readAllStandardError());
    }
    ~SmallFilesystem() {
        if (m_mounted)
            QProcess::execute(QStringLiteral("umount"), {m_dir.path()});
    }
    bool mounted() const { return m_mounted; }
    const QString& why() const { return m_why; }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Takes every byte left.
    void fill() {
        QFile f(path(QStringLiteral("filler")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(512, 'x');
        while (f.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'x');
        while (f.write(byte) == 1) {
        }
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

#define REQUIRE_SMALL_FILESYSTEM(fs)                                                                         \
    do {                                                                                                     \
        if (!(fs).mounted()) {                                                                               \
            if (testservers::underCi() && geteuid() == 0)                                                    \
                FAIL() << "cannot mount a tmpfs: " << (fs).why().toStdString();                              \
            GTEST_SKIP() << "cannot mount a tmpfs: " << (fs).why().toStdString();                            \
        }                                                                                                    \
    } while (0)
