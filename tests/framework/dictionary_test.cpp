/*
 * Checks the dictionary functions without windows: a form of plain maps takes the place of an edit
 * form, so filters, code look-up, copying of a picked row, info texts and default values can be
 * compared as strings. The first two tests work on text alone. The others run on a fixture that
 * creates a demo database per test and opens it through tdm; several change its tables by SQL
 * before calling the function under test. The row that LookupDictionaryValue returns is what
 * ApplyDictionaryRecord then copies into the form.
 */
#include "app/demodatabase.h"
#include "common/altproc.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "fakeinteraction.h"
#include "framework/dictionary.h"
#include "framework/tdm.h"

#include <QDate>
#include <QLocale>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A form of plain values: fields by name, info texts by control name with their sources.
class ValueForm : public DictionaryForm {
public:
    QMap<QString, QString> fields;
    QSet<QString> readOnly;
    QMap<QString, QString> infoSources;
    QMap<QString, QString> infoTexts;

    // Tells a missing field from an empty one: nullopt means the form has no such field, while an
    // empty string is a field without text.
    std::optional<QString> fieldText(const QString& field) const override {
        if (!fields.contains(field))
            return std::nullopt;
        return fields.value(field);
    }
    bool fieldReadOnly(const QString& field) const override { return readOnly.contains(field); }
    // Writes without looking at readOnly, and operator[] would even add an unknown field. So a
    // read-only field that keeps its text in a test was spared by the caller, not by this class.
    void setFieldText(const QString& field, const QString& text) override { fields[field] = text; }
    QStringList infoTextNames() const override { return infoSources.keys(); }
    std::optional<QString> infoSource(const QString& name) const override {
        if (!infoSources.contains(name))
            return std::nullopt;
        return infoSources.value(name);
    }
    void setInfoText(const QString& name, const QString& text) override { infoTexts[name] = text; }
};

// The demo database as the working connection.
class Dictionary : public ::testing::Test {
protected:
    void SetUp() override {
        // The default locale is global to the process, so TearDown sets it back to C. Otherwise
        // tests that run later in the same program would inherit the Hungarian formats.
        QLocale::setDefault(QLocale(QStringLiteral("hu_HU")));
        DemoDatabase::create(dir.filePath(QStringLiteral("demo.fdb")));
        tdm.d_alap.setDriverName(QStringLiteral("INTRBASE"));
        tdm.d_alap.setParams({QStringLiteral("SERVER NAME=") + dir.filePath(QStringLiteral("demo.fdb")),
                              QStringLiteral("USER NAME=SYSDBA")});
        tdm.d_alap.open();
        tdm.AfterConnect();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Runs one statement given as finished SQL. Nothing is bound, so an apostrophe inside a value
    // must arrive doubled.
    void exec(const QString& sql) {
        Query q(QStringLiteral("exec"));
        q.setParamCheck(false);
        q.setSql(sql);
        q.execSql();
    }

    // Members are destroyed in reverse order, so tdm goes first and the directory with the
    // database file is removed after it.
    QTemporaryDir dir;
    Tdm tdm;
    FakeInteraction fake;
};
} // namespace

// A #FIELD is replaced by the named parameter and the field's text travels beside the SQL: O'B is
// bound as it is, so its apostrophe needs no doubling. A $ at the start or the end is dropped. A
// reference to a field the form lacks gives an empty condition, not a half-built one.
TEST(DictionaryFilterText, fieldReferenceIsBoundAndDollarRemoved) {
    ValueForm form;
    form.fields = {{QStringLiteral("TIPUSKOD"), QStringLiteral("O'B")}};
    struct Case {
        QString filter;
        QString where;
        QVariant bound; // invalid: nothing bound
    } cases[] = {
        {QStringLiteral("TIPUS = #TIPUSKOD"), QStringLiteral("TIPUS = :DICTIONARY_VALUE"),
         QStringLiteral("O'B")},
        {QStringLiteral("$TIPUS = #TIPUSKOD"), QStringLiteral("TIPUS = :DICTIONARY_VALUE"),
         QStringLiteral("O'B")},
        {QStringLiteral("TIPUS = #NINCS"), QString(), QVariant()},
        {QStringLiteral("AKTIV = 'I'$"), QStringLiteral("AKTIV = 'I'"), QVariant()},
        {QString(), QString(), QVariant()},
    };
    for (const Case& c : cases) {
        const DictionaryFilter f = DictionaryFilterFor(c.filter, form);
        EXPECT_EQ(f.where, c.where) << c.filter.toStdString();
        EXPECT_EQ(f.params.value(kDictionaryFilterParam), c.bound) << c.filter.toStdString();
    }
}

// A look-up source has the form TABLE.EXPRESSION,KEYS=FIELDS, where + joins several keys or fields
// that are paired by position. A leading # names a column of the current row instead.
TEST(DictionaryFilterText, infoSourcesAreParsed) {
    const InfoSource plain = ParseInfoSource(QStringLiteral("VAROS.NEV,IRSZ=IRSZ"));
    EXPECT_EQ(plain.kind, InfoSource::Lookup);
    EXPECT_EQ(plain.table, QStringLiteral("VAROS"));
    EXPECT_EQ(plain.expression, QStringLiteral("NEV"));
    EXPECT_EQ(plain.resultColumn, QStringLiteral("NEV"));
    // The @ turns into a space, so "A || B@EREDMENY" becomes the select item "A || B EREDMENY",
    // and the result is known by the name EREDMENY.
    const InfoSource aliased = ParseInfoSource(QStringLiteral("T.A || B@EREDMENY,K1+K2=F1+F2"));
    EXPECT_EQ(aliased.expression, QStringLiteral("A || B EREDMENY"));
    EXPECT_EQ(aliased.resultColumn, QStringLiteral("EREDMENY"));
    EXPECT_EQ(aliased.keys, (QStringList{"K1", "K2"}));
    EXPECT_EQ(aliased.fields, (QStringList{"F1", "F2"}));
    const InfoSource column = ParseInfoSource(QStringLiteral("#NEV"));
    EXPECT_EQ(column.kind, InfoSource::Column);
    EXPECT_EQ(column.column, QStringLiteral("NEV"));
    // In turn: no comma part, no equals sign, no dot, two keys against one field, and an empty
    // text.
    for (const char* bad : {"VAROS.NEV", "VAROS.NEV,IRSZ", "VAROSNEV,IRSZ=IRSZ", "T.X,A+B=C", ""})
        EXPECT_EQ(ParseInfoSource(QString::fromLatin1(bad)).kind, InfoSource::Invalid) << bad;
}

// The table name ends at the comma or plus sign, so "VAROS,V" and "varos+ABC" both search VAROS,
// and its case does not matter. The typed value is compared as plain data: the text with OR in it
// is just an unknown postcode.
TEST_F(Dictionary, typedCodeIsLookedUpInTheTablePartOfTheDictionaryText) {
    struct Case {
        const char* value;
        const char* source;
        const char* column;
        bool found;
    } cases[] = {
        {"6720", "VAROS", "IRSZ", true},
        {"6720", "VAROS,V", "IRSZ", true},
        {"6720", "varos+ABC", "IRSZ", true},
        {"6721", "VAROS", "IRSZ", false},
        {"", "VAROS", "IRSZ", false},
        {"3", "UGYFEL", "AZON", true},
        {"abc", "UGYFEL", "AZON", false}, // an integer key cannot hold it: not found, no error
        {"x' OR '1'='1", "VAROS", "IRSZ", false},
    };
    for (const Case& c : cases) {
        // A new record per case, so a row left from an earlier hit cannot be mistaken for the
        // result of this look-up.
        ASelectedRecord row;
        EXPECT_EQ(LookupDictionaryValue(QString::fromUtf8(c.value), QString::fromLatin1(c.source),
                                        QString::fromLatin1(c.column), row),
                  c.found)
            << c.value << " in " << c.source;
        EXPECT_EQ(row.empty(), !c.found);
    }
    ASelectedRecord row;
    ASSERT_TRUE(LookupDictionaryValue(QStringLiteral("6720"), QStringLiteral("VAROS,V"),
                                      QStringLiteral("IRSZ"), row));
    EXPECT_EQ(SelectedFieldText(row, QStringLiteral("NEV")), QStringLiteral("Szeged"));
    // An unknown table is a configuration error the user must see.
    EXPECT_THROW(
        LookupDictionaryValue(QStringLiteral("1"), QStringLiteral("NINCSILYEN"), QStringLiteral("KOD"), row),
        EngineError);
}

// In the panel rows the second value is a column of the picked product and the third is the form
// field that receives it: EGYSEGAR goes to AR. The fourth value of the first row names the
// description to show for TERMEKKOD.
TEST_F(Dictionary, pickedRowFillsThePanelTargetsAndTheirLookUp) {
    exec(QStringLiteral(
        "INSERT INTO PVEZERLO VALUES ('P_TERMEK', 'KOD', 'TERMEKKOD', 'TERMEK.MEGNEVEZES', '+')"));
    exec(QStringLiteral("INSERT INTO PVEZERLO VALUES ('P_TERMEK', 'EGYSEGAR', 'AR', NULL, NULL)"));
    exec(QStringLiteral("INSERT INTO PVEZERLO VALUES ('P_TERMEK', 'AFA', 'AFAKULCS', NULL, NULL)"));
    exec(QStringLiteral("INSERT INTO PVEZERLO VALUES ('P_TERMEK', 'NINCS', 'MEGJ', NULL, NULL)"));
    ASelectedRecord row;
    ASSERT_TRUE(LookupDictionaryValue(QStringLiteral("FURO-10"), QStringLiteral("TERMEK"),
                                      QStringLiteral("KOD"), row));
    ValueForm form;
    form.fields = {{QStringLiteral("TERMEKKOD"), QString()},
                   {QStringLiteral("AR"), QString()},
                   {QStringLiteral("AFAKULCS"), QStringLiteral("5")},
                   {QStringLiteral("MEGJ"), QStringLiteral("marad")}};
    form.readOnly = {QStringLiteral("AFAKULCS")};
    // The control's own source is empty, so the product name expected at the end has to come from
    // TERMEK.MEGNEVEZES in the panel row.
    form.infoSources = {{QStringLiteral("PF1_TERMEKKOD"), QString()}};
    ButtonParams button;
    button.param1 = QStringLiteral("TERMEKKOD");
    button.param4 = QStringLiteral("P_TERMEK");
    ApplyDictionaryRecord(button, row, form);
    EXPECT_EQ(form.fields[QStringLiteral("TERMEKKOD")], QStringLiteral("FURO-10"));
    EXPECT_EQ(form.fields[QStringLiteral("AR")], QStringLiteral("2450"));
    EXPECT_EQ(form.fields[QStringLiteral("AFAKULCS")], QStringLiteral("5")); // read-only: kept
    EXPECT_EQ(form.fields[QStringLiteral("MEGJ")], QStringLiteral("marad")); // no such column picked
    EXPECT_EQ(form.infoTexts[QStringLiteral("PF1_TERMEKKOD")], QStringLiteral("Fúrószár 10 mm"));
}

// With param3 at 999 a picked code is added to a comma separated list unless it is there already.
// The field starts with a blank, which counts as empty: " " becomes "12", then "12,13", and the
// second 12 changes nothing.
TEST_F(Dictionary, withoutPanelTheKeyColumnIsCopiedAndKeynum999CollectsCodes) {
    exec(QStringLiteral("CREATE TABLE KODOK (KOD INTEGER NOT NULL PRIMARY KEY, NAGY BIGINT)"));
    // 12345678901 is above 2147483647, the largest 32-bit integer, so the last check fails if the
    // value passes through a plain int on its way.
    exec(QStringLiteral("INSERT INTO KODOK VALUES (12, 12345678901)"));
    exec(QStringLiteral("INSERT INTO KODOK VALUES (13, NULL)"));
    ValueForm form;
    form.fields = {{QStringLiteral("KODLISTA"), QStringLiteral(" ")}, {QStringLiteral("NAGY"), QString()}};
    ButtonParams list;
    list.param1 = QStringLiteral("KODLISTA");
    list.param3 = 999;
    for (const char* code : {"12", "13", "12"}) {
        ASelectedRecord row;
        ASSERT_TRUE(LookupDictionaryValue(QString::fromLatin1(code), QStringLiteral("KODOK"),
                                          QStringLiteral("KOD"), row));
        ApplyDictionaryRecord(list, row, form); // param6 empty: the column KOD
    }
    EXPECT_EQ(form.fields[QStringLiteral("KODLISTA")], QStringLiteral("12,13"));

    ASelectedRecord row;
    ASSERT_TRUE(
        LookupDictionaryValue(QStringLiteral("12"), QStringLiteral("KODOK"), QStringLiteral("KOD"), row));
    ButtonParams big;
    big.param1 = QStringLiteral("NAGY");
    big.param6 = QStringLiteral("NAGY");
    ApplyDictionaryRecord(big, row, form);
    EXPECT_EQ(form.fields[QStringLiteral("NAGY")], QStringLiteral("12345678901")); // whole, not empty
}

// RefreshInfoTexts takes its keys from the current row and shows distinct, non-empty values.
// RefreshInfoText gets no row: it works from the form's fields for one button and keeps repeats,
// with a NULL as an empty item.
TEST_F(Dictionary, infoTextsShowDistinctValuesOfTheRowAndAllValuesOfTheField) {
    exec(QStringLiteral("CREATE TABLE CIMKE (IRSZ CHAR(4), SORSZ INTEGER, NEV VARCHAR(20))"));
    for (const char* values :
         {"'6720', 1, 'A'", "'6720', 1, 'A'", "'6720', 2, 'B'", "'6720', 4, NULL", "'6720', 3, 'C'"})
        exec(QStringLiteral("INSERT INTO CIMKE VALUES (%1)").arg(QLatin1String(values)));
    Query rows(QStringLiteral("q_torzs"));
    rows.setSql(QStringLiteral("SELECT * FROM UGYFEL ORDER BY AZON"));
    rows.open();
    ValueForm form;
    form.fields = {{QStringLiteral("IRSZ"), QStringLiteral("6720")},
                   {QStringLiteral("AZON"), QStringLiteral("3")}};
    // The source with two keys pairs IRSZ with IRSZ and SORSZ with AZON, so postcode 6720 and
    // customer 3 select the single label "C".
    form.infoSources = {
        {QStringLiteral("PF1_IRSZ"), QStringLiteral("CIMKE.NEV,IRSZ=IRSZ")},
        {QStringLiteral("PF2_IRSZ"), QStringLiteral("#NEV")},
        {QStringLiteral("PF3_IRSZ"), QStringLiteral("VAROS.NEV || ' (' || MEGYE || ')'@LEIRAS,IRSZ=IRSZ")},
        {QStringLiteral("PF1_AZON"), QStringLiteral("CIMKE.NEV,IRSZ+SORSZ=IRSZ+AZON")},
        {QStringLiteral("PF2_AZON"), QStringLiteral("VAROS.NEV")}};
    InfoLookups lookups;
    ASSERT_TRUE(rows.locate(QStringLiteral("IRSZ"), {QStringLiteral("6720")}));
    RefreshInfoTexts(form, rows, lookups);
    EXPECT_EQ(form.infoTexts[QStringLiteral("PF1_IRSZ")], QStringLiteral("A, B, C"));
    EXPECT_EQ(form.infoTexts[QStringLiteral("PF2_IRSZ")], QStringLiteral("Öreg Ügyes Kft."));
    EXPECT_EQ(form.infoTexts[QStringLiteral("PF3_IRSZ")], QStringLiteral("Szeged (Csongrád-Csanád)"));
    EXPECT_EQ(form.infoTexts[QStringLiteral("PF1_AZON")], QStringLiteral("C")); // 6720 and AZON 3
    EXPECT_EQ(form.infoTexts[QStringLiteral("PF2_AZON")], QString());           // no "," and "=": left empty

    ButtonParams button;
    button.param1 = QStringLiteral("IRSZ");
    RefreshInfoText(button, form, lookups);
    EXPECT_EQ(form.infoTexts[QStringLiteral("PF1_IRSZ")], QStringLiteral("A, A, B, , C"));

    // The next row refills every text; without a current row all are emptied.
    ASSERT_TRUE(rows.locate(QStringLiteral("IRSZ"), {QStringLiteral("1011")}));
    // form.fields still says 6720 here, yet the texts change to those of 1011, because the keys
    // come from the row. CIMKE holds no label for 1011, so PF1_IRSZ is emptied instead of keeping
    // its last text.
    RefreshInfoTexts(form, rows, lookups);
    EXPECT_EQ(form.infoTexts[QStringLiteral("PF1_IRSZ")], QString());
    EXPECT_EQ(form.infoTexts[QStringLiteral("PF3_IRSZ")], QStringLiteral("Budapest (Pest)"));
    rows.close();
    RefreshInfoTexts(form, rows, lookups);
    for (const QString& text : form.infoTexts)
        EXPECT_TRUE(text.isEmpty());
}

// A rule starts with $ for a literal, # for a form field or @ for a computed value; "or", in upper
// or lower case, adds a fallback for a missing field. As the form has no NINCS, "#NINCS or
// $tartalék" gives "tartalék". Rules that yield nothing, such as "valami" without a prefix, still
// put their name in the list, with an empty value.
TEST_F(Dictionary, defaultRulesOfTheDictionaryModule) {
    // Clears the table, so that the result holds the nine rules below and nothing else.
    exec(QStringLiteral("DELETE FROM DIFOLC"));
    const char* rules[][2] = {{"MEGYE", "$Pest"},
                              {"NEV", "#VAROSNEV"},
                              {"A", "#NINCS or $tartalék"},
                              {"B", "#NINCS OR #VAROSNEV"},
                              {"C", "#NINCS OR #SEM"},
                              {"D", "@fdate"},
                              {"E", "@USER"},
                              {"F", "valami"},
                              {"G", "@HOLD"}};
    int order = 10;
    for (const auto& r : rules)
        exec(QStringLiteral("INSERT INTO DIFOLC VALUES ('VAROS', %1, '%2', '%3')")
                 .arg(order--)
                 .arg(QLatin1String(r[0]), QString::fromUtf8(r[1])));
    ValueForm form;
    form.fields = {{QStringLiteral("VAROSNEV"), QStringLiteral("Szeged")}};
    tdm.sessionUserName = QStringLiteral("KATA");
    QStringList names, values;
    // The lower case name finds the rules stored under VAROS. names and values are parallel lists,
    // matched by index.
    DifolcDefaults(QStringLiteral("varos"), form, names, values);
    // SORREND order: the rows were written from 10 downwards.
    EXPECT_EQ(names, (QStringList{"G", "F", "E", "D", "C", "B", "A", "NEV", "MEGYE"}));
    EXPECT_EQ(values, (QStringList{QString(), QString(), "KATA", TodayText(), QString(), "Szeged", "tartalék",
                                   "Szeged", "Pest"}));
}
