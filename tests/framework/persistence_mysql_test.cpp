/*
 * Stores rows through PostRecord into MariaDB tables and reads them back with a separate query.
 * openTable runs the SELECT and hands its column names to BuildWindowStatements together with the
 * insert, update and delete queries; FormFields then plays the window's input fields, from which
 * PostRecord takes what was typed. The order counts: the table is opened and the cursor is on the
 * wanted row before show copies the fields, and type follows show. The queries belong to the
 * fixture, so a later openTable replaces their earlier statements.
 */
#include "engine/query.h"
#include "fakeinteraction.h"
#include "framework/persistence.h"
#include "framework/tdm.h"
#include "mysqlfixture.h"
#include "qtprint.h"
#include "servers.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <map>

namespace {
class FormFields : public RecordFields {
public:
    std::map<QString, FieldInput> inputs;
    void show(const Query& q) {
        inputs.clear();
        for (int i = 0; i < q.fieldCount(); ++i) {
            const QString text = ShownText(*q.field(i), QString(), 13);
            inputs[q.field(i)->fieldName()] = {false, text, text, false};
        }
    }
    // A field counts as changed only by comparison with its shown text, so typing the same text
    // again sets changed back to false. A name that show has not seen gets a new empty entry.
    void type(const QString& field, const QString& text) {
        inputs[field].text = text;
        inputs[field].changed = text != inputs[field].shownText;
    }
    // Keeps the names and blanks the entries, so input still answers for each column of the new
    // row.
    void clear() {
        for (auto& [name, in] : inputs)
            in = FieldInput{};
    }
    // A column without an entry gives nullopt, which differs from an entry whose text is empty.
    std::optional<FieldInput> input(const QString& field) const override {
        const auto it = inputs.find(field);
        return it == inputs.end() ? std::nullopt : std::optional<FieldInput>(it->second);
    }
};

// Tables of this process only: the MariaDB test database is shared.
class MySqlPersistence : public ::testing::Test {
protected:
    void SetUp() override {
        const QString why = openTestMySql(tdm.d_alap);
        VELMOR_REQUIRE_SERVER(tdm.d_alap.connected(), why);
        exec(QStringLiteral("CREATE TABLE %1 (KOD VARCHAR(10) NOT NULL PRIMARY KEY, NEV VARCHAR(40), "
                            "AR DECIMAL(15,2), DATUM DATE, AFA SMALLINT DEFAULT 27)")
                 .arg(cikk));
        exec(QStringLiteral("CREATE TABLE %1 (A INTEGER, B VARCHAR(10))").arg(keyless));
        exec(QStringLiteral("INSERT INTO %1 VALUES ('A1', 'Alma', 2500000, NULL, 5)").arg(cikk));
        exec(QStringLiteral("INSERT INTO %1 VALUES (1, NULL)").arg(keyless));
    }
    // gtest runs this even when SetUp stopped early, so without a connection there is nothing to
    // drop; IF EXISTS covers a CREATE that was not reached.
    void TearDown() override {
        if (!tdm.d_alap.connected())
            return;
        exec(QStringLiteral("DROP TABLE IF EXISTS ") + cikk);
        exec(QStringLiteral("DROP TABLE IF EXISTS ") + keyless);
    }

    void exec(const QString& sql) { execFixtureSql(sql); }
    // Joins the fields of the first row only; "<null>" keeps a null apart from an empty text.
    QString value(const QString& sql) {
        Query q(QStringLiteral("check"));
        q.setSql(sql);
        q.open();
        QStringList parts;
        for (int i = 0; i < q.fieldCount(); ++i)
            parts << (q.field(i)->isNull() ? QStringLiteral("<null>") : q.field(i)->asString());
        return parts.join(QLatin1Char('|'));
    }
    void openTable(const QString& table, const QString& keys) {
        select.setSql(QStringLiteral("SELECT * FROM ") + table);
        // The field list read below comes from the opened query, so opening must come first.
        select.open();
        QStringList columns;
        for (int i = 0; i < select.fieldCount(); ++i)
            columns << select.field(i)->fieldName();
        BuildWindowStatements(table, columns, insert, update, keys, del);
    }

    const QString cikk = QStringLiteral("FWCIKK_%1").arg(QCoreApplication::applicationPid());
    const QString keyless = QStringLiteral("FWKN_%1").arg(QCoreApplication::applicationPid());
    // Declared before the queries, so they are destroyed while the connection object still exists.
    Tdm tdm;
    FakeInteraction fake;
    Query select{QStringLiteral("q_torzs")}, insert{QStringLiteral("qi_torzs")},
        update{QStringLiteral("qu_torzs")}, del{QStringLiteral("qd_torzs")};
};
} // namespace

TEST_F(MySqlPersistence, insertUpdateAndKeylessRowsWorkOnMariaDb) {
    openTable(cikk, QStringLiteral("KOD"));
    FormFields form;
    form.show(select);
    form.clear(); // a new row starts empty
    form.type(QStringLiteral("KOD"), QStringLiteral("B2"));
    form.type(QStringLiteral("DATUM"), QStringLiteral("20040215"));
    form.type(QStringLiteral("AR"), QStringLiteral("1 234,50"));
    // After clear the shown text is empty too, so this leaves changed false; the column is
    // expected as null, not as an empty string.
    form.type(QStringLiteral("NEV"), QString());
    ASSERT_TRUE(PostRecord(cikk, select, update, insert, {QStringLiteral("KOD")}, EditState::Insert, form));
    // "1 234,50" was read with its group space and decimal comma as 1234.5, the eight digits as a
    // date; AFA was not typed and has the column default 27.
    EXPECT_EQ(value(QStringLiteral("SELECT NEV, AR, DATUM, AFA FROM %1 WHERE KOD = 'B2'").arg(cikk)),
              QStringLiteral("<null>|1234.5|2004.02.15|27"));

    openTable(cikk, QStringLiteral("KOD"));
    // The table holds two rows by now, so the cursor is put on A1 before show copies its fields.
    ASSERT_TRUE(select.locate(QStringLiteral("KOD"), {QStringLiteral("A1")}));
    form.show(select);
    form.type(QStringLiteral("NEV"), QStringLiteral("Alma fajta"));
    ASSERT_TRUE(PostRecord(cikk, select, update, insert, {QStringLiteral("KOD")}, EditState::Update, form));
    EXPECT_EQ(value(QStringLiteral("SELECT NEV, AR, DATUM FROM %1 WHERE KOD = 'A1'").arg(cikk)),
              QStringLiteral("Alma fajta|2500000|<null>"));

    // The row vanishes behind the window's back: the update finds nothing to change, one confirm
    // is asked and PostRecord reports false.
    exec(QStringLiteral("DELETE FROM %1 WHERE KOD = 'A1'").arg(cikk));
    EXPECT_FALSE(PostRecord(cikk, select, update, insert, {QStringLiteral("KOD")}, EditState::Update, form));
    EXPECT_EQ(fake.texts(QStringLiteral("confirm")).size(), 1);

    // Without a key the row with a NULL is still found.
    openTable(keyless, QString());
    // In MariaDB <=> is the null-safe comparison: B = NULL is never true, so a plain = would miss
    // the row (1, NULL).
    EXPECT_TRUE(update.sql().last().contains(QStringLiteral("<=> :OLD_B")));
    form.show(select);
    form.type(QStringLiteral("B"), QStringLiteral("y"));
    ASSERT_TRUE(PostRecord(keyless, select, update, insert, {}, EditState::Update, form));
    EXPECT_EQ(value(QStringLiteral("SELECT A, B FROM ") + keyless), QStringLiteral("1|y"));
}
