/*
 * Sets up the sample database of a first start. ensureOnFirstStart tests for the alias file, has
 * create build the database under a temporary name, moves it into place and then records the
 * alias. create makes an empty Firebird file, opens a connection to it and runs the statements of
 * script one after another. script is a fixed list in which later statements rely on earlier ones,
 * with the form definitions of vezerloRows added at its end. The alias file is written only after
 * the database is in place, so a start that failed before that is tried again next time.
 */
#include "app/demodatabase.h"

#include "common/durablefile.h"
#include "common/sqlnames.h"
#include "engine/configfiles.h"
#include "engine/connection.h"
#include "engine/engineerror.h"
#include "engine/firebirddriver.h"
#include "engine/query.h"
#include "engine/session.h"
#include "import/sampleworkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DemoDatabase {

namespace {
// One control row of a generated form.
struct ControlRow {
    // The rows are filled by position, so a member added or moved in the middle shifts the values
    // of the rows below. New members belong at the end, with a default.
    const char* modul;
    // Together with modul this is the primary key of VEZERLO. The same pair used twice would make
    // its INSERT fail and end the whole build.
    int sorrend;
    const char* mezo;
    // At most 30 characters, as is oszlopnev: both columns are VARCHAR(30), and Firebird rejects
    // longer text instead of cutting it.
    const char* megnevezes;
    const char* oszlopnev;
    // From here on the members have defaults, so a plain row can stop after oszlopnev. The ADOSZAM
    // row does, and gets empty texts and zeros for the rest.
    const char* editmask = "";
    const char* notnull = "";
    int valid = 0;
    const char* button = "";
    const char* szot = "";
    // In the two rows that use it, the text names a column of the szot table and then a pair of
    // columns. In "UGYFEL.NEV,AZON=UGYFEL_AZON" AZON is a column of UGYFEL and UGYFEL_AZON one of
    // RENDELES, so renaming a column in script() means changing it here too.
    const char* plusField1 = "";
    int plusField1Width = 0;
    // The one value used, UGYFEL_VAROS, is also the PANEL key of the PVEZERLO row that script()
    // inserts. The two must stay the same.
    const char* szotmezo = "";
    const char* pvezerlo = ""; // the dictionary's key column a typed code is looked up in
};

// Turns a text of the table into an SQL literal. The values become part of the statement text and
// are not bound as parameters, so each text has to pass through here. Decoding as UTF-8 keeps the
// accented Hungarian letters intact.
QString text(const char* value) {
    return sqlStringLiteral(QString::fromUtf8(value));
}

// The forms a new user sees under "Browse by VEZERLO".
QStringList vezerloRows() {
    // The mezo values are column names of the table that modul names, as script() creates it.
    // Within one modul sorrend rises in tens, so a row can be put between two others without
    // renumbering them.
    const ControlRow rows[] = {
        {"UGYFEL", 10, "AZON", "Azonosító", "Azon.", "", "I"},
        {"UGYFEL", 20, "NEV", "Név", "Név", "", "I", 99},
        {"UGYFEL", 30, "IRSZ", "Irányítószám", "Irsz.", "", "", 0, "SZOT", "VAROS", "VAROS.NEV,IRSZ=IRSZ", 20,
         "UGYFEL_VAROS", "IRSZ"},
        {"UGYFEL", 40, "CIM", "Cím", "Cím"},
        {"UGYFEL", 50, "ADOSZAM", "Adószám", "Adószám"},
        {"UGYFEL", 60, "SZULDAT", "Születési dátum", "Szül. dátum", "", "", 4, "DATE"},
        {"UGYFEL", 70, "HITELKERET", "Hitelkeret", "Hitelkeret", "#,##0.00"},
        {"UGYFEL", 80, "AKTIV", "Aktív (I/N)", "Aktív", "", "", 7, "IN"},
        {"UGYFEL", 90, "MEGJEGYZES", "Megjegyzés", "Megjegyzés"},
        {"UGYFEL", 100, "MODOSITVA", "Módosítva", "Módosítva"},
        {"VAROS", 10, "IRSZ", "Irányítószám", "Irsz.", "", "I", 2},
        {"VAROS", 20, "NEV", "Település", "Település", "", "I", 99},
        {"VAROS", 30, "MEGYE", "Megye", "Megye", "", "", 99},
        {"TERMEK", 10, "KOD", "Termékkód", "Kód", "", "I", 10},
        {"TERMEK", 20, "MEGNEVEZES", "Megnevezés", "Megnevezés", "", "I", 2},
        {"TERMEK", 30, "EGYSEGAR", "Egységár", "Egységár", "#,##0.00"},
        {"TERMEK", 40, "AFA", "ÁFA %", "ÁFA"},
        {"RENDELES", 10, "SORSZAM", "Sorszám", "Sorszám"},
        {"RENDELES", 20, "UGYFEL_AZON", "Ügyfél", "Ügyfél", "", "I", 0, "SZOT", "UGYFEL",
         "UGYFEL.NEV,AZON=UGYFEL_AZON", 30, "", "AZON"},
        {"RENDELES", 30, "DATUM", "Dátum", "Dátum", "", "", 1, "DATE"},
        {"RENDELES", 40, "OSSZEG", "Összeg", "Összeg", "#,##0.00"},
    };
    // Receives one complete INSERT statement for each row, in the order of the table above.
    QStringList out;
    for (const ControlRow& r : rows) {
        // The column list and the value list are matched by position only: 23 names here and 23
        // values below, to be changed together. Columns with no counterpart in ControlRow get a
        // constant '' or 0. The five left out of the list (NEZHETI_JOG, IRHATJA_JOG, CHARCASE,
        // PWDCHAR and ECOLOR) have no default and stay NULL.
        out << QStringLiteral(
                   "INSERT INTO VEZERLO (MODUL, SORREND, MEZO, MEGNEVEZES, OSZLOPNEV, EDITMASK, NOTNULL, "
                   "VALID, VALT_MEZO, VALT_, BUTTON, FUNKCIO, SZOT_, KEYNUM, SZOTMEZO, SZOTWHERE, PVEZERLO, "
                   "PLUSFIELD1, PLUSFIELD2, PLUSFIELD3, PLUSFIELD1H, PLUSFIELD2H, PLUSFIELD3H) VALUES (") +
                   QStringList{text(r.modul),
                               QString::number(r.sorrend),
                               text(r.mezo),
                               text(r.megnevezes),
                               text(r.oszlopnev),
                               text(r.editmask),
                               text(r.notnull),
                               QString::number(r.valid),
                               QStringLiteral("''"),
                               QStringLiteral("''"),
                               text(r.button),
                               QStringLiteral("0"),
                               text(r.szot),
                               QStringLiteral("0"),
                               text(r.szotmezo),
                               QStringLiteral("''"),
                               text(r.pvezerlo),
                               text(r.plusField1),
                               QStringLiteral("''"),
                               QStringLiteral("''"),
                               QString::number(r.plusField1Width),
                               QStringLiteral("0"),
                               QStringLiteral("0")}
                       .join(QStringLiteral(", ")) +
                   QLatin1Char(')');
    }
    return out;
}
} // namespace

// Each entry is one whole statement without a closing terminator. The trigger bodies contain
// semicolons of their own, so the list must not be joined and split again at semicolons. Order
// matters: domains come before the tables that use them, and a table or row comes before those
// whose foreign keys point to it, such as VAROS before UGYFEL and UGYFEL before RENDELES.
QStringList script() {
    // The order numbers depend on the generator. It is set to 1003, the last number given
    // explicitly; the fourth order leaves SORSZAM out, so the trigger RENDELES_BI gives it
    // GEN_ID(GEN_RENDELES, 1) = 1004, the number its RENDELES_TETEL row refers to. The trigger
    // must therefore exist before the orders are inserted. No trigger keeps OSSZEG in step with
    // the items, so the amounts have to agree by hand: order 1001 has 4 x 1290.00 = 5160.00 and
    // order 1004 has 2 x 1890.00 = 3780.00.
    QStringList script{
        // Domains
        QStringLiteral("CREATE DOMAIN D_NEV AS VARCHAR(60) NOT NULL"),
        QStringLiteral("CREATE DOMAIN D_IGENNEM AS CHAR(1) DEFAULT 'N' CHECK (VALUE IN ('I','N'))"),
        // Tables
        QStringLiteral("CREATE TABLE VAROS (IRSZ CHAR(4) NOT NULL, NEV VARCHAR(40) NOT NULL, MEGYE VARCHAR(30), "
                       "CONSTRAINT PK_VAROS PRIMARY KEY (IRSZ))"),
        // A new customer is active: the master data window lists active rows unless asked
        // otherwise, and a row added there must not vanish from its list.
        QStringLiteral("CREATE TABLE UGYFEL (AZON INTEGER NOT NULL, NEV D_NEV, IRSZ CHAR(4), CIM VARCHAR(80), "
                       "ADOSZAM VARCHAR(13), SZULDAT DATE, HITELKERET NUMERIC(15,2), AKTIV D_IGENNEM DEFAULT 'I', "
                       "MEGJEGYZES BLOB SUB_TYPE 1, MODOSITVA TIMESTAMP, "
                       "CONSTRAINT PK_UGYFEL PRIMARY KEY (AZON), "
                       "CONSTRAINT FK_UGYFEL_VAROS FOREIGN KEY (IRSZ) REFERENCES VAROS (IRSZ))"),
        QStringLiteral("CREATE TABLE TERMEK (KOD VARCHAR(10) NOT NULL, MEGNEVEZES VARCHAR(60) NOT NULL, "
                       "EGYSEGAR NUMERIC(12,2), AFA SMALLINT DEFAULT 27, CONSTRAINT PK_TERMEK PRIMARY KEY (KOD))"),
        QStringLiteral("CREATE TABLE RENDELES (SORSZAM INTEGER NOT NULL, UGYFEL_AZON INTEGER NOT NULL, DATUM DATE, "
                       "OSSZEG NUMERIC(15,2), CONSTRAINT PK_RENDELES PRIMARY KEY (SORSZAM), "
                       "CONSTRAINT FK_RENDELES_UGYFEL FOREIGN KEY (UGYFEL_AZON) REFERENCES UGYFEL (AZON))"),
        QStringLiteral("CREATE TABLE RENDELES_TETEL (SORSZAM INTEGER NOT NULL, TETEL SMALLINT NOT NULL, "
                       "KOD VARCHAR(10) NOT NULL, MENNYISEG NUMERIC(12,3), AR NUMERIC(12,2), "
                       "CONSTRAINT PK_RENDELES_TETEL PRIMARY KEY (SORSZAM, TETEL), "
                       "CONSTRAINT FK_TETEL_RENDELES FOREIGN KEY (SORSZAM) REFERENCES RENDELES (SORSZAM) "
                       "ON DELETE CASCADE, "
                       "CONSTRAINT FK_TETEL_TERMEK FOREIGN KEY (KOD) REFERENCES TERMEK (KOD))"),
        QStringLiteral("CREATE INDEX IX_UGYFEL_NEV ON UGYFEL (NEV)"),
        QStringLiteral("CREATE GENERATOR GEN_RENDELES"),
        QStringLiteral("SET GENERATOR GEN_RENDELES TO 1003"),
        // Triggers
        QStringLiteral("CREATE TRIGGER RENDELES_BI FOR RENDELES ACTIVE BEFORE INSERT POSITION 0 AS\n"
                       "BEGIN\n"
                       "  IF (NEW.SORSZAM IS NULL) THEN NEW.SORSZAM = GEN_ID(GEN_RENDELES, 1);\n"
                       "END"),
        QStringLiteral("CREATE TRIGGER UGYFEL_BU FOR UGYFEL ACTIVE BEFORE UPDATE POSITION 0 AS\n"
                       "BEGIN\n"
                       "  NEW.MODOSITVA = CURRENT_TIMESTAMP;\n"
                       "END"),
        // View
        QStringLiteral("CREATE VIEW V_UGYFEL_FORGALOM (AZON, NEV, VAROS, RENDELESEK, FORGALOM) AS\n"
                       "SELECT U.AZON, U.NEV, V.NEV, COUNT(R.SORSZAM), SUM(R.OSSZEG)\n"
                       "FROM UGYFEL U LEFT JOIN VAROS V ON V.IRSZ = U.IRSZ\n"
                       "LEFT JOIN RENDELES R ON R.UGYFEL_AZON = U.AZON\n"
                       "GROUP BY U.AZON, U.NEV, V.NEV"),
        // Framework control tables
        QStringLiteral("CREATE TABLE TABLAK (TABLANEV VARCHAR(31) NOT NULL, MEGNEVEZES VARCHAR(60), "
                       "NEZHETI_JOG VARCHAR(1), IRHATJA_JOG VARCHAR(1), WINDOWSTATE VARCHAR(10), "
                       "CONSTRAINT PK_TABLAK PRIMARY KEY (TABLANEV))"),
        QStringLiteral("CREATE TABLE VEZERLO (MODUL VARCHAR(63) NOT NULL, SORREND INTEGER NOT NULL, "
                       "MEZO VARCHAR(31), MEGNEVEZES VARCHAR(30), OSZLOPNEV VARCHAR(30), NEZHETI_JOG VARCHAR(1), "
                       "IRHATJA_JOG VARCHAR(1), EDITMASK VARCHAR(30), CHARCASE VARCHAR(1), PWDCHAR VARCHAR(1), "
                       "NOTNULL VARCHAR(1), ECOLOR VARCHAR(20), VALID INTEGER, VALT_MEZO VARCHAR(63), "
                       "VALT_ VARCHAR(31), BUTTON VARCHAR(20), FUNKCIO INTEGER, SZOT_ VARCHAR(63), KEYNUM INTEGER, "
                       "SZOTMEZO VARCHAR(31), SZOTWHERE VARCHAR(250), PVEZERLO VARCHAR(31), "
                       "PLUSFIELD1 VARCHAR(250), PLUSFIELD2 VARCHAR(250), PLUSFIELD3 VARCHAR(250), "
                       "PLUSFIELD1H INTEGER, PLUSFIELD2H INTEGER, PLUSFIELD3H INTEGER, "
                       "CONSTRAINT PK_VEZERLO PRIMARY KEY (MODUL, SORREND))"),
        QStringLiteral("CREATE TABLE PVEZERLO (PANEL VARCHAR(31) NOT NULL, SZOTMEZO VARCHAR(31) NOT NULL, "
                       "QMEZO VARCHAR(31) NOT NULL, SZOTMEZO2 VARCHAR(250), MUVELET VARCHAR(1), "
                       "CONSTRAINT PK_PVEZERLO PRIMARY KEY (PANEL, QMEZO))"),
        QStringLiteral("CREATE TABLE DIFOLC (MODUL VARCHAR(63) NOT NULL, SORREND INTEGER NOT NULL, "
                       "MEZO VARCHAR(31) NOT NULL, ERTEK VARCHAR(100), CONSTRAINT PK_DIFOLC PRIMARY KEY (MODUL, SORREND))"),
        // Audit rows: every saved change of a framework window, with who and when.
        QStringLiteral("CREATE TABLE DOKU (ID BIGINT GENERATED BY DEFAULT AS IDENTITY, JUZER VARCHAR(31), "
                       "MIKOR VARCHAR(19) NOT NULL, TABLA VARCHAR(31) NOT NULL, KULCSERTEK VARCHAR(200), "
                       "AKCIO VARCHAR(1) NOT NULL, MEZO VARCHAR(31), MIROL BLOB SUB_TYPE TEXT, MIRE BLOB SUB_TYPE TEXT, "
                       "CONSTRAINT PK_DOKU PRIMARY KEY (ID), CONSTRAINT CK_DOKU_AKCIO CHECK (AKCIO IN ('I', 'U', 'D')))"),
        QStringLiteral("CREATE INDEX IX_DOKU_TABLA_KULCS ON DOKU (TABLA, KULCSERTEK)"),
        // Spreadsheet import: one row per target field of a definition set, and one log row per run.
        QStringLiteral("CREATE TABLE BEOVEZ (MODUL VARCHAR(20) NOT NULL, TABLANEV VARCHAR(31) NOT NULL, "
                       "TABLAMEZO VARCHAR(20) NOT NULL, XLSOSZLOP VARCHAR(2), XLSROVATFEJ VARCHAR(30), "
                       "TAROLHATO VARCHAR(1), TORZSTABLA VARCHAR(20), TORZSMEZO VARCHAR(20), "
                       "CONSTRAINT PK_BEOVEZ PRIMARY KEY (MODUL, TABLANEV, TABLAMEZO))"),
        QStringLiteral("CREATE TABLE BEOLOG (ID BIGINT GENERATED BY DEFAULT AS IDENTITY, FILENEV VARCHAR(1024), "
                       "MIKOR VARCHAR(19), TABLANEV VARCHAR(31), STATUS VARCHAR(1), TOROLMIKOR VARCHAR(19), "
                       "JELLEG VARCHAR(1), JUZER VARCHAR(31), CONSTRAINT PK_BEOLOG PRIMARY KEY (ID))"),
        // Data
        QStringLiteral("INSERT INTO VAROS VALUES ('1011', 'Budapest', 'Pest')"),
        QStringLiteral("INSERT INTO VAROS VALUES ('4024', 'Debrecen', 'Hajdú-Bihar')"),
        QStringLiteral("INSERT INTO VAROS VALUES ('6720', 'Szeged', 'Csongrád-Csanád')"),
        QStringLiteral("INSERT INTO VAROS VALUES ('7621', 'Pécs', 'Baranya')"),
        QStringLiteral("INSERT INTO VAROS VALUES ('9021', 'Győr', 'Győr-Moson-Sopron')"),
        QStringLiteral("INSERT INTO VAROS VALUES ('3525', 'Miskolc', 'Borsod-Abaúj-Zemplén')"),
        QStringLiteral("INSERT INTO UGYFEL (AZON, NEV, IRSZ, CIM, ADOSZAM, SZULDAT, HITELKERET, AKTIV, MEGJEGYZES) "
                       "VALUES (1, 'Kovács Árpád', '1011', 'Fő utca 12.', '12345676-1-41', '1975-03-14', 500000.00, "
                       "'I', 'Törzsvásárló, havi számlázás.')"),
        QStringLiteral("INSERT INTO UGYFEL (AZON, NEV, IRSZ, CIM, ADOSZAM, SZULDAT, HITELKERET, AKTIV, MEGJEGYZES) "
                       "VALUES (2, 'Szőke Éva', '4024', 'Piac utca 5.', NULL, '1982-11-02', 150000.50, 'I', NULL)"),
        QStringLiteral("INSERT INTO UGYFEL (AZON, NEV, IRSZ, CIM, ADOSZAM, SZULDAT, HITELKERET, AKTIV, MEGJEGYZES) "
                       "VALUES (3, 'Öreg Ügyes Kft.', '6720', 'Tisza Lajos körút 2.', '23456789-2-06', NULL, "
                       "2500000.00, 'I', 'Árvíztűrő tükörfúrógép beszállító.')"),
        QStringLiteral("INSERT INTO UGYFEL (AZON, NEV, IRSZ, CIM, ADOSZAM, SZULDAT, HITELKERET, AKTIV, MEGJEGYZES) "
                       "VALUES (4, 'Hegedűs Zoltán', '7621', 'Király utca 40.', NULL, '1990-07-21', 0, 'N', NULL)"),
        QStringLiteral("INSERT INTO UGYFEL (AZON, NEV, IRSZ, CIM, ADOSZAM, SZULDAT, HITELKERET, AKTIV, MEGJEGYZES) "
                       "VALUES (5, 'Győri Kőfaragó Bt.', '9021', 'Baross út 7.', '34567890-2-08', NULL, 750000.00, "
                       "'I', NULL)"),
        QStringLiteral("INSERT INTO TERMEK VALUES ('CSAV-M6', 'Csavar M6 (100 db)', 1290.00, 27)"),
        QStringLiteral("INSERT INTO TERMEK VALUES ('FURO-10', 'Fúrószár 10 mm', 2450.00, 27)"),
        QStringLiteral("INSERT INTO TERMEK VALUES ('KONYV-01', 'Műszaki kézikönyv', 5900.00, 5)"),
        QStringLiteral("INSERT INTO TERMEK VALUES ('KESZTYU', 'Védőkesztyű, bőr', 1890.00, 27)"),
        QStringLiteral("INSERT INTO RENDELES (SORSZAM, UGYFEL_AZON, DATUM, OSSZEG) VALUES (1001, 1, '2026-01-15', 5160.00)"),
        QStringLiteral("INSERT INTO RENDELES (SORSZAM, UGYFEL_AZON, DATUM, OSSZEG) VALUES (1002, 3, '2026-02-03', 14700.00)"),
        QStringLiteral("INSERT INTO RENDELES (SORSZAM, UGYFEL_AZON, DATUM, OSSZEG) VALUES (1003, 1, '2026-03-28', 5900.00)"),
        QStringLiteral("INSERT INTO RENDELES (UGYFEL_AZON, DATUM, OSSZEG) VALUES (5, '2026-04-09', 3780.00)"),
        QStringLiteral("INSERT INTO RENDELES_TETEL VALUES (1001, 1, 'CSAV-M6', 4, 1290.00)"),
        QStringLiteral("INSERT INTO RENDELES_TETEL VALUES (1002, 1, 'FURO-10', 6, 2450.00)"),
        QStringLiteral("INSERT INTO RENDELES_TETEL VALUES (1003, 1, 'KONYV-01', 1, 5900.00)"),
        QStringLiteral("INSERT INTO RENDELES_TETEL VALUES (1004, 1, 'KESZTYU', 2, 1890.00)"),
        QStringLiteral("INSERT INTO TABLAK VALUES ('UGYFEL', 'Ügyfelek', NULL, NULL, 'NORMAL')"),
        QStringLiteral("INSERT INTO TABLAK VALUES ('VAROS', 'Települések', NULL, NULL, 'NORMAL')"),
        QStringLiteral("INSERT INTO TABLAK VALUES ('TERMEK', 'Termékek', NULL, 'X', 'NORMAL')"),
        QStringLiteral("INSERT INTO TABLAK VALUES ('RENDELES', 'Rendelések', NULL, NULL, 'NORMAL')"),
        QStringLiteral("INSERT INTO PVEZERLO VALUES ('UGYFEL_VAROS', 'IRSZ', 'IRSZ', NULL, NULL)"),
        QStringLiteral("INSERT INTO DIFOLC VALUES ('VAROS', 10, 'MEGYE', '$Pest')"),
        // The customers of the sample workbook that comes with the demo.
        QStringLiteral("INSERT INTO BEOVEZ VALUES ('UGYFEL', 'UGYFEL', 'AZON', 'A', 'Azonosító', 'N', NULL, NULL)"),
        QStringLiteral("INSERT INTO BEOVEZ VALUES ('UGYFEL', 'UGYFEL', 'NEV', 'B', 'Név', 'N', NULL, NULL)"),
        QStringLiteral("INSERT INTO BEOVEZ VALUES ('UGYFEL', 'UGYFEL', 'IRSZ', 'C', 'Irányítószám', 'I', 'VAROS', 'IRSZ')"),
        QStringLiteral("INSERT INTO BEOVEZ VALUES ('UGYFEL', 'UGYFEL', 'CIM', 'D', 'Cím', 'I', NULL, NULL)"),
        QStringLiteral("INSERT INTO BEOVEZ VALUES ('UGYFEL', 'UGYFEL', 'SZULDAT', 'E', 'Születési dátum', 'I', NULL, NULL)"),
        QStringLiteral("INSERT INTO BEOVEZ VALUES ('UGYFEL', 'UGYFEL', 'HITELKERET', 'F', 'Hitelkeret', 'I', NULL, NULL)"),
        QStringLiteral("INSERT INTO BEOVEZ VALUES ('UGYFEL', 'UGYFEL', 'AKTIV', '-', NULL, 'I', '$FIX', 'I')"),
    };
    // These go last because they need the VEZERLO table created above. No foreign key ties them to
    // other rows, so a wrong table or column name in them does not stop the build.
    script << vezerloRows();
    return script;
}

// Fills the file at path from nothing and has no clean-up of its own: when a statement throws, the
// half-filled file stays behind and the caller has to remove it.
void create(const QString& path) {
    // Firebird does not create missing folders for a new database file, so the whole folder path
    // is made first. A folder that already exists is no error.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const Settings& settings = Session::instance().settings();
    // The connection below opens an existing database, so the file has to be created first. It is
    // created as SYSDBA, the same user that the connection and the DEMO alias name.
    createFirebirdDatabase(path, QStringLiteral("SYSDBA"), settings.ibDefaultPassword);
    // A connection used for the setup alone, with a name of its own. It cannot go through the
    // alias DEMO, which is added only after the build and points to the final file name.
    Connection c(QStringLiteral("velmor_demo_setup"));
    c.setDriverName(QStringLiteral("INTRBASE"));
    c.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=SYSDBA")});
    // The query below is given the connection's name and not the object, so c is made known to the
    // session before the query is built.
    Session::instance().registerConnection(&c);
    c.open();
    Query q(QStringLiteral("demo"), c.name());
    // The statements carry their values as literals and have no parameters to bind. With the check
    // off, a colon in a trigger body or in a text is not taken for the start of a parameter name.
    q.setParamCheck(false);
    // Runs strictly in list order. An exception leaves the loop at once, since the later
    // statements would lack the objects they build on.
    for (const auto& statement : script()) {
        q.setSql(statement);
        q.execSql();
    }
    // The query works on the connection, so it is closed first. Closing both here also releases
    // the database file before the caller renames it.
    q.close();
    c.close();
}

// The alias file alone decides whether this is a first start. The settings file, the database and
// the sample workbook are each made only when absent. If just the alias file is gone, an existing
// demo.fdb is kept with its data, the alias is written anew and the result is still true.
bool ensureOnFirstStart() {
    const QString aliasFile = ConfigPaths::aliasFile();
    if (QFileInfo::exists(aliasFile))
        return false;
    Session& session = Session::instance();
    // Writes the settings as the session holds them in memory, so the configuration has to be
    // loaded before this call, as main does.
    if (!QFileInfo::exists(ConfigPaths::settingsFile()))
        session.settings().save(ConfigPaths::settingsFile());
    const QString path = ConfigPaths::dataDir() + QStringLiteral("/demo.fdb");
    if (!QFileInfo::exists(path)) {
        // Built under another name and renamed at the end, so a failed first start leaves no
        // half-filled demo behind.
        const QString part = path + QStringLiteral(".part");
        // A run that was killed can leave its .part file behind. It is removed so that create
        // starts with no file of that name.
        QFile::remove(part);
        try {
            // When this returns, the connection is closed again and the file is free to be
            // renamed.
            create(part);
        } catch (...) {
            // By now the query and connection inside create have been destroyed by the unwinding,
            // so the file can be deleted. The bare throw passes on the same exception with its
            // type, which main needs to catch an AppError.
            QFile::remove(part);
            throw;
        }
        // The outcome is returned and not thrown, so it is turned into an exception here. The
        // message names the final path, not the temporary one.
        if (const durable::Outcome moved = durable::replaceFile(part, path); !moved.replaced()) {
            QFile::remove(part);
            throw AppError(durable::describeFailure(moved, path));
        }
    }
    // The parameters are the ones create used, but with the final path, because the .part name no
    // longer exists after the move.
    AliasDef demo{QStringLiteral("DEMO"), QStringLiteral("INTRBASE"),
                  {QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=SYSDBA")}};
    // Changes the alias list in memory only; the save that follows creates the file that marks the
    // first start as done. Moving the save ahead of the build would turn a failed build into a
    // missing demo that is not tried again.
    session.aliases().set(demo);
    session.aliases().save(aliasFile);
    // The BEOVEZ rows in script() assign the columns A to F of this workbook to fields of UGYFEL,
    // so its layout and those rows have to change together. A workbook already there is left as it
    // is.
    if (!QFileInfo::exists(SampleWorkbook::path()))
        SampleWorkbook::write(SampleWorkbook::path());
    return true;
}

} // namespace DemoDatabase
