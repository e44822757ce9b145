#include "common/qtinteraction.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(QtInteraction, filtersOfferFirebirdFilesAndAllFiles) {
    const struct {
        const char* filter;
        QStringList expected;
    } cases[] = {
        {"Interbase database (*.GDB)|*.GDB", {"Interbase database (*.GDB *.FDB)", "Minden fájl (*)"}},
        {"Firebird (*.gdb;*.fdb)|*.gdb;*.fdb", {"Firebird (*.gdb *.fdb)", "Minden fájl (*)"}},
        {"SQL files (*.sql)|*.SQL", {"SQL files (*.SQL)", "Minden fájl (*)"}},
        {"dBase files (*.DBF)|*.DBF", {"dBase files (*.DBF)", "Minden fájl (*)"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtNameFilters(QString::fromLatin1(c.filter)), c.expected) << c.filter;
}

TEST(QtInteraction, fileDialogsStartInTheFolderLastUsed) {
    const struct {
        const char* fileName;
        const char* lastFolder;
        const char* start;
    } cases[] = {
        {"", "", ""},                         // first dialog of the run: the dialog's own start
        {"", "/data/export", "/data/export"}, // no name proposed: where the user was last
        {"DEMO.SQL", "/data/export", "/data/export/DEMO.SQL"}, // a proposed name goes there too
        {"DEMO.SQL", "", "DEMO.SQL"},
        {"/srv/db/raktar.fdb", "/data/export", "/srv/db/raktar.fdb"}, // a full path is kept
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialogStartPath(QString::fromLatin1(c.fileName), QString::fromLatin1(c.lastFolder)),
                  QString::fromLatin1(c.start))
            << c.fileName << " / " << c.lastFolder;
}
