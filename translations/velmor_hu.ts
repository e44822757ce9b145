<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hu_HU">
<context>
    <name>Tvelmor2fm</name>
    <message>
        <source>Language:</source>
        <translation>Nyelv:</translation>
    </message>
    <message>
        <source>automatic (the system&apos;s)</source>
        <translation>automatikus (a rendszeré)</translation>
    </message>
    <message>
        <source>Used from the next start.</source>
        <translation>A következő indítástól érvényes.</translation>
    </message>
    <message>
        <source>Save structure:</source>
        <translation>Szerkezet mentése:</translation>
    </message>
    <message>
        <source>whole structure</source>
        <translation>a teljes szerkezet</translation>
    </message>
    <message>
        <source>part before the data (restore)</source>
        <translation>az adatok előtti rész (visszatöltés)</translation>
    </message>
    <message>
        <source>part after the data (restore)</source>
        <translation>az adatok utáni rész (visszatöltés)</translation>
    </message>
    <message>
        <source>%1 was written in UTF-8: %2 cannot hold all of its names and texts.</source>
        <translation>A(z) %1 UTF-8 kódolással készült: a(z) %2 kódlap nem tudja tárolni minden nevét és szövegét.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>The demo database could not be created: %1</source>
        <translation>A bemutató adatbázist nem sikerült létrehozni: %1</translation>
    </message>
    <message>
        <source>velmor: --lang takes hu or en
</source>
        <translation>velmor: a --lang értéke hu vagy en lehet
</translation>
    </message>
    <message>
        <source>Some configuration lines could not be used:
</source>
        <translation>Néhány beállítássort nem lehetett használni:
</translation>
    </message>
</context>
<context>
    <name>velmor-cli</name>
    <message>
        <source>Lists the configured aliases and their drivers.</source>
        <translation>Kiírja a beállított álneveket és meghajtóikat.</translation>
    </message>
    <message>
        <source>Runs one statement; a result set goes to stdout.</source>
        <translation>Lefuttat egy utasítást; az eredményhalmaz a szabványos kimenetre kerül.</translation>
    </message>
    <message>
        <source>Runs script files statement by statement as isql (or the mysql client) runs them: the
script&apos;s COMMIT, ROLLBACK and SAVEPOINT are kept, SELECTs are read to their end.
A failing statement is printed after &apos;failed:&apos; with the database&apos;s message on stderr
and goes to SCRIPT_BAD.TXT; one whose outcome a lost connection left unknown after
&apos;unknown:&apos;. The script is renamed ..._done_&lt;time&gt;.sql when it ran to its end (not with
--keep-name). --bail stops at the first failed statement. Ctrl+C stops the run before
its next statement, rolls back the script&apos;s open transaction and prints the summary.
Exit 0 done, 1 a statement failed or the run was stopped, 3 a file could not be read
or the database reached.</source>
        <translation>Szkriptfájlokat futtat utasításonként, ahogy az isql (vagy a mysql kliens): a szkript
COMMIT, ROLLBACK és SAVEPOINT utasításai megmaradnak, a SELECT-ek végig beolvasódnak.
A hibás utasítás a &apos;failed:&apos; után jelenik meg az adatbázis üzenetével a hibakimeneten,
és a SCRIPT_BAD.TXT-be kerül; amelynek kimenetelét megszakadt kapcsolat miatt nem
tudni, az &apos;unknown:&apos; után. A végigfutott szkript neve ..._done_&lt;idő&gt;.sql lesz (a
--keep-name nélkül). A --bail az első hibás utasításnál megáll. A Ctrl+C a következő
utasítás előtt leállítja a futást, visszagörgeti a szkript nyitott tranzakcióját és
kiírja az összegzést. Kilépési kód: 0 kész, 1 egy utasítás hibás volt vagy a futás
leállt, 3 egy fájl nem olvasható vagy az adatbázis nem érhető el.</translation>
    </message>
    <message>
        <source>Writes the database&apos;s structure script (to stdout without -o). --part before
writes what a restore needs before the rows (no foreign keys, indexes or
triggers), --part after the rest; all (the default) writes the whole.</source>
        <translation>Kiírja az adatbázis szerkezeti szkriptjét (-o nélkül a szabványos kimenetre). A
--part before azt írja ki, ami a visszatöltéshez a sorok előtt kell (idegen kulcsok,
indexek és triggerek nélkül), a --part after a többit; az all (alapérték) az egészet.</translation>
    </message>
    <message>
        <source>Writes a Firebird database as scripts that rebuild it in an empty database:
1_before.sql (structure before the data), 2_data.sql (the rows of every table),
3_after.sql (foreign keys, indexes, triggers, sequence values, rights, comments).
Run them in that order, e.g. velmor-cli run NEWDB 1_before.sql 2_data.sql 3_after.sql.</source>
        <translation>Egy Firebird adatbázist olyan szkriptekbe ír, amelyek üres adatbázisban újraépítik:
1_before.sql (a szerkezet az adatok előtt), 2_data.sql (minden tábla sorai),
3_after.sql (idegen kulcsok, indexek, triggerek, szekvenciaértékek, jogok, megjegyzések).
Ebben a sorrendben futtatandók, pl. velmor-cli run UJDB 1_before.sql 2_data.sql 3_after.sql.</translation>
    </message>
    <message>
        <source>Compares the database with a structure script and prints the statements that
would bring it up to the script. Exit 0 when nothing differs, 1 when it does.
--update runs them: exit 0 when all ran, 1 when one failed.</source>
        <translation>Összeveti az adatbázist egy szerkezeti szkripttel, és kiírja azokat az utasításokat,
amelyek a szkripthez igazítanák. Kilépési kód: 0, ha nincs eltérés, 1, ha van.
Az --update le is futtatja őket: 0, ha mind lefutott, 1, ha valamelyik hibás volt.</translation>
    </message>
    <message>
        <source>Writes INSERT scripts of tables: TABLE.sql each in FOLDER (default: the current
folder), or all into one FILE.</source>
        <translation>Táblák INSERT szkriptjeit írja ki: mindegyiket TABLE.sql néven a FOLDER mappába
(alapértelmezés: az aktuális mappa), vagy mindet egy FILE fájlba.</translation>
    </message>
    <message>
        <source>Writes the script that brings the tables of SECOND up to MAIN (Firebird).
Exit 0 when the tables are alike, 1 when the script holds statements.</source>
        <translation>Kiírja azt a szkriptet, amely a SECOND tábláit a MAIN-hez igazítja (Firebird).
Kilépési kód: 0, ha a táblák egyeznek, 1, ha a szkriptben vannak utasítások.</translation>
    </message>
    <message>
        <source>Copies the rows of the tables (all without TABLE) from SOURCE into TARGET
(Firebird), the log on stderr. Exit 1 when a row failed or a table was skipped.</source>
        <translation>Átmásolja a táblák sorait (TABLE nélkül mindet) a SOURCE-ból a TARGET-be
(Firebird), a napló a hibakimenetre kerül. Kilépési kód 1, ha egy sor hibás volt
vagy egy tábla kimaradt.</translation>
    </message>
    <message>
        <source>Writes the rows of the statement to FILE; its extension decides the format:
.xlsx, .xls, .dbf, .db, .txt or .sql.</source>
        <translation>Az utasítás sorait a FILE-ba írja; a formátumot a kiterjesztése dönti el:
.xlsx, .xls, .dbf, .db, .txt vagy .sql.</translation>
    </message>
    <message>
        <source>Imports a worksheet (.xlsx or .xls) into TABLE by the definitions BEOVEZ holds for
MODULE and TABLE. Processed rows go to stdout (or FILE), refused rows to stderr.
--temp-table copies the rows into the table only when no row was refused.
Exit 0 when every row was imported, 1 when rows were refused or the import stopped.</source>
        <translation>Munkalapot (.xlsx vagy .xls) tölt be a TABLE táblába a BEOVEZ-ben a MODULE és TABLE
számára tárolt definíciók szerint. A feldolgozott sorok a szabványos kimenetre (vagy
a FILE-ba), az elutasítottak a hibakimenetre kerülnek. A --temp-table csak akkor
másolja a sorokat a táblába, ha egy sem lett elutasítva. Kilépési kód: 0, ha minden
sor betöltődött, 1, ha sorokat elutasított vagy a betöltés leállt.</translation>
    </message>
    <message>
        <source>usage: velmor-cli COMMAND [OPTIONS] ARGS...

DB is an alias name, a Firebird database file, or a Firebird server path (host:path,
host/port:path). Passwords come from the alias, the VELMOR_PASSWORD environment variable,
--password-file, or the ib_default_password setting; never from the command line.

commands:
</source>
        <translation>használat: velmor-cli PARANCS [KAPCSOLÓK] ARGUMENTUMOK...

A DB egy álnév, egy Firebird adatbázisfájl vagy egy Firebird szerverútvonal (gép:útvonal,
gép/port:útvonal). A jelszó az álnévből, a VELMOR_PASSWORD környezeti változóból, a
--password-file fájlból vagy az ib_default_password beállításból jön; sosem a parancssorból.

parancsok:
</translation>
    </message>
    <message>
        <source>
common options: --user NAME, --password-file FILE, --quiet, --verbose, --lang hu|en, --help (-h)
</source>
        <translation>
közös kapcsolók: --user NÉV, --password-file FÁJL, --quiet, --verbose, --lang hu|en, --help (-h)
</translation>
    </message>
    <message>
        <source>&apos;velmor-cli COMMAND --help&apos; describes one command; &apos;velmor-cli --version&apos; prints the
version.
</source>
        <translation>A &apos;velmor-cli PARANCS --help&apos; egy parancsot ír le; a &apos;velmor-cli --version&apos; kiírja a
verziót.
</translation>
    </message>
    <message>
        <source>unknown command %1 (&apos;velmor-cli --help&apos; lists them)</source>
        <translation>ismeretlen parancs: %1 (a &apos;velmor-cli --help&apos; felsorolja őket)</translation>
    </message>
    <message>
        <source>usage: velmor-cli %1

%2

%3</source>
        <translation>használat: velmor-cli %1

%2

%3</translation>
    </message>
    <message>
        <source>%1 takes no option %2%3</source>
        <translation>a(z) %1 parancsnak nincs %2%3 kapcsolója</translation>
    </message>
    <message>
        <source>--quiet and --verbose exclude each other</source>
        <translation>a --quiet és a --verbose kizárja egymást</translation>
    </message>
    <message>
        <source>warning: </source>
        <translation>figyelmeztetés: </translation>
    </message>
    <message>
        <source>--lang takes hu or en</source>
        <translation>a --lang értéke hu vagy en lehet</translation>
    </message>
</context>
</TS>
