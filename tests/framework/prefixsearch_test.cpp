#include "engine/field.h"
#include "engine/resultstore.h"
#include "framework/prefixsearch.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {
// What the search box promises, the slow way: the first row beginning with the whole text
// (letter case ignored), else with the text less its last character, and so on.
qsizetype expectedRow(const QStringList& values, const QString& text) {
    for (qsizetype n = text.size(); n > 0; --n)
        for (qsizetype r = 0; r < values.size(); ++r)
            if (values[r].startsWith(text.left(n), Qt::CaseInsensitive))
                return r;
    return -1;
}

struct Column {
    explicit Column(const QStringList& values) {
        def.name = QStringLiteral("NEV");
        def.dataType = DataType::String;
        def.storeKind = StoreKind::Text;
        def.size = 40;
        store.reset({StoreKind::Text});
        for (const QString& v : values) {
            const QByteArray b = v.toUtf8();
            store.appendBytes(0, b.constData(), size_t(b.size()));
            store.finishRow();
        }
    }
    FieldDef def;
    ResultStore store;
    qsizetype current = 0;
};
} // namespace

TEST(PrefixSearch, everyKeystrokeFindsWhatTryingShorterTextsWouldFind) {
    // Neighbours that share leading letters, case and accents mixed, an empty value, and an
    // order that is not sorted (the window's sort order is the database's, not ours).
    const QStringList values{"Almafa",  "alma",    "Almás", "ALMÁSKERT", "Alsó", "",
                             "Bab",     "bab2",    "Ünnep", "ünnepség",  "Éva",  "Ádám",
                             "Almafa2", "Áramkör", "x",     "Almafa2b"};
    Column column(values);
    const Field field(column.def, 0, &column.store, &column.current);
    // Typed key by key in this order, each text after the one before (as the box keeps its
    // state between keystrokes); the last ones shorten what was typed.
    const char* typed[] = {"almásk", "ALMAFA2b", "ünnepx", "évx", "ádz",     "árx", "bab2",
                           "q",      "alsóbb",   "almafa", "ál",  "Almafa2", "öx"};
    PrefixSearch search;
    for (const char* t : typed) {
        const QString text = QString::fromUtf8(t);
        for (qsizetype n = 1; n <= text.size(); ++n) {
            const QString prefix = text.left(n);
            EXPECT_EQ(search.find(field, values.size(), prefix), expectedRow(values, prefix))
                << prefix.toStdString();
        }
    }
    // The same column sorted, searched afresh.
    QStringList sorted = values;
    sorted.sort();
    Column sortedColumn(sorted);
    const Field sortedField(sortedColumn.def, 0, &sortedColumn.store, &sortedColumn.current);
    search.reset();
    for (const char* t : typed) {
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(search.find(sortedField, sorted.size(), text), expectedRow(sorted, text)) << t;
    }
}
