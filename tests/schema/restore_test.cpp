// A database with every kind of object Firebird 3 keeps, rows that the key-filling and audit
// triggers made, and texts and names no single-byte code page holds, rebuilt in an empty database
// from its scripts: the structure before the data, the data scripts, the structure after them.
// Firebird's own extract of both databases and their rows must be the same.
#include "common/generatedscript.h"
#include "common/sqlnames.h"
#include "common/textfile.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "exec/scriptrunner.h"
#include "fakeinteraction.h"
#include "fbtempdb.h"
#include "framework/tdm.h"
#include "qtprint.h"
#include "richdatabase.h"
#include "schema/datascript.h"
#include "schema/structure.h"
#include "schema/td.h"
#include "servers.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace richdb;

class Restore : public ::testing::Test {
protected:
    void SetUp() override { setDefaultTextEncoding(QString()); }
    void TearDown() override { setDefaultTextEncoding(QString()); }

    void connectTo(FbTempDb& db) {
        tdm.d_alap.close();
        tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
        tdm.d_alap.setParams(db.params());
        tdm.d_alap.open();
    }
    QStringList structure(const QStringList& tables, StructurePart part) {
        Query probe(QStringLiteral("q_tabla"));
        StructureInput in{QStringLiteral("SOURCE"), {}, tables, QStringLiteral("INTRBASE")};
        in.part = part;
        return BuildStructureScript(in, probe);
    }
    // Runs a script through the script runner: every failed statement with the engine's reason.
    QString runScript(const QString& file) {
        QStringList failed;
        const ScriptRunResult r = RunScriptFile(
            file, false, tdm.q_sql, [&](const QStringList& l) { failed << l.join(QLatin1Char('\n')); },
            [&](const QString& why) { failed << why; }, {}, QString(), false);
        return r.failed == 0 ? QString() : failed.join(QStringLiteral("\n--\n"));
    }
    // Every row of a table with every value exactly: doubles to 17 digits, bytes in hex.
    QStringList rows(const QString& table) {
        Query q(QStringLiteral("rows"));
        q.setParamCheck(false);
        q.setSql(QStringLiteral("SELECT * FROM ") + sqlName(table) + QStringLiteral(" ORDER BY 1"));
        q.open();
        QStringList out;
        for (qsizetype row = 0; row < q.recordCount(); ++row) {
            QStringList values;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const QVariant v = q.field(i)->valueAt(row);
                if (!v.isValid())
                    values << QStringLiteral("<null>");
                else if (v.metaType().id() == QMetaType::Double)
                    values << QString::number(v.toDouble(), 'g', 17);
                else if (v.metaType().id() == QMetaType::QByteArray)
                    values << QString::fromLatin1(v.toByteArray().toHex());
                else
                    values << v.toString();
            }
            out << values.join(QLatin1Char('|'));
        }
        q.close();
        return out;
    }
    QStringList generators() {
        Query q(QStringLiteral("gens"));
        q.setParamCheck(false);
        q.setSql(QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0 "
                                "ORDER BY 1"));
        q.open();
        QStringList names;
        for (q.first(); !q.eof(); q.next())
            names << q.field(0)->asString().trimmed();
        q.close();
        QStringList values;
        for (const auto& name : names) {
            q.setSql(QStringLiteral("SELECT GEN_ID(") + sqlName(name) +
                     QStringLiteral(", 0) FROM RDB$DATABASE"));
            q.open();
            values << name + QLatin1Char('=') + q.field(0)->asString();
            q.close();
        }
        return values;
    }

    Tdm tdm;
    Td td;
    FakeInteraction fake;
    QTemporaryDir dir;
};

} // namespace

TEST_F(Restore, beforeDataAfterIntoAnEmptyDatabaseGivesTheSameDatabase) {
    FbTempDb source(QStringLiteral("source"));
    source.exec(kSchema);
    source.exec(kRows);
    // A binary value with every byte and a text of 100 KB, longer than a literal may be.
    {
        Query q(QStringLiteral("blobs"), source.connection().name());
        QByteArray bytes;
        for (int i = 0; i < 256; ++i)
            bytes += char(i);
        QString text;
        while (text.size() < 100 * 1024)
            text += QStringLiteral("Жёлтый 'текст' %1; ").arg(text.size());
        q.setSql(QStringLiteral("UPDATE \"Кириллица\" SET BIN = :B, TXT = :T"));
        q.paramByName(QStringLiteral("B")).setValue(bytes);
        q.paramByName(QStringLiteral("T")).setValue(text);
        q.execSql();
    }
    connectTo(source);

    // The scripts: no Windows-1250 for Cyrillic names, so UTF-8 (the configured code page is the
    // default, Windows-1250).
    const QString before = dir.path() + QStringLiteral("/1_before.sql");
    const QString data = dir.path() + QStringLiteral("/2_data.sql");
    const QString after = dir.path() + QStringLiteral("/3_after.sql");
    const QStringList beforeLines = structure(kTables, StructurePart::BeforeData);
    const QStringList afterLines = structure(kTables, StructurePart::AfterData);
    EXPECT_TRUE(writeGeneratedScript(before, beforeLines));
    EXPECT_TRUE(writeGeneratedScript(after, afterLines));
    EXPECT_EQ(TextFileReader::readAllLines(before), beforeLines);
    // Nothing of what fires or refers is there before the data.
    for (const auto& line : beforeLines) {
        EXPECT_FALSE(line.startsWith(QLatin1String("CREATE TRIGGER"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QLatin1String("FOREIGN KEY"))) << line.toStdString();
    }
    setDefaultTextEncoding(QStringLiteral("UTF-8"));
    for (const auto& table : kDataTables) {
        Query q(QStringLiteral("q_save"));
        q.setParamCheck(false);
        q.setSql(QStringLiteral("Select * From ") + sqlName(table));
        WriteInsertScript(q, data, table, false, true);
    }
    setDefaultTextEncoding(QString());

    QStringList sourceRows;
    for (const auto& t : kDataTables)
        sourceRows << t << rows(t);
    const QStringList sourceGenerators = generators();

    FbTempDb target(QStringLiteral("target"));
    connectTo(target);
    EXPECT_EQ(runScript(before), QString());
    EXPECT_EQ(runScript(data), QString());
    EXPECT_EQ(runScript(after), QString());

    // Every row as it was: no key replaced from the sequence, no audit row added.
    QStringList targetRows;
    for (const auto& t : kDataTables)
        targetRows << t << rows(t);
    EXPECT_EQ(targetRows, sourceRows);
    EXPECT_EQ(generators(), sourceGenerators);

    // Firebird's own extract of both says the same, line for line.
    tdm.d_alap.close();
    source.connection().close();
    target.connection().close();
    const QStringList expected = withoutHeader(isqlExtract(source.path()));
    ASSERT_GT(expected.size(), 100) << expected.join(QLatin1Char('\n')).toStdString();
    const QStringList rebuilt = withoutHeader(isqlExtract(target.path()));
    EXPECT_EQ(rebuilt, expected) << differences(expected, rebuilt);

    // isql runs the same scripts into another empty database without a failed statement.
    FbTempDb third(QStringLiteral("third"));
    third.connection().close();
    const QString isqlBefore = isqlRun(third.path(), before);
    EXPECT_FALSE(isqlBefore.contains(QLatin1String("Statement failed"))) << isqlBefore.toStdString();
    const QString isqlAfter = isqlRun(third.path(), after);
    EXPECT_FALSE(isqlAfter.contains(QLatin1String("Statement failed"))) << isqlAfter.toStdString();
    const QStringList byIsql = withoutHeader(isqlExtract(third.path()));
    EXPECT_EQ(byIsql, expected) << differences(expected, byIsql);
}

// The whole script is the two parts' statements in one: run alone into an empty database it gives
// the same structure.
TEST_F(Restore, wholeScriptBuildsTheSameStructure) {
    FbTempDb source(QStringLiteral("source"));
    source.exec(kSchema);
    connectTo(source);
    const QString file = dir.path() + QStringLiteral("/all.sql");
    const QStringList lines = structure(kTables, StructurePart::All);
    EXPECT_TRUE(writeGeneratedScript(file, lines));
    FbTempDb target(QStringLiteral("target"));
    connectTo(target);
    EXPECT_EQ(runScript(file), QString());
    tdm.d_alap.close();
    source.connection().close();
    target.connection().close();
    const QStringList expected = withoutHeader(isqlExtract(source.path()));
    const QStringList rebuilt = withoutHeader(isqlExtract(target.path()));
    EXPECT_EQ(rebuilt, expected) << differences(expected, rebuilt);
}
