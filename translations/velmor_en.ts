<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Builder</name>
    <message>
        <source>    (nincs)</source>
        <translation>    (none)</translation>
    </message>
    <message>
        <source>=   (egyenlő)</source>
        <translation>=   (equal)</translation>
    </message>
    <message>
        <source>&lt;&gt;  (nem egyenlő)</source>
        <translation>&lt;&gt;  (not equal)</translation>
    </message>
    <message>
        <source>&lt;   (kisebb)</source>
        <translation>&lt;   (less)</translation>
    </message>
    <message>
        <source>&lt;=  (kisebb, vagy egyenlő)</source>
        <translation>&lt;=  (less or equal)</translation>
    </message>
    <message>
        <source>&gt;   (nagyobb)</source>
        <translation>&gt;   (greater)</translation>
    </message>
    <message>
        <source>&gt;=  (nagyobb, vagy egyenlő)</source>
        <translation>&gt;=  (greater or equal)</translation>
    </message>
    <message>
        <source>()  (tól - ig)</source>
        <translation>()  (from - to)</translation>
    </message>
    <message>
        <source>x%  (szöveg kezdete egyezik)</source>
        <translation>x%  (text starts with)</translation>
    </message>
    <message>
        <source>%x% (szöveget tartalmaz)</source>
        <translation>%x% (text contains)</translation>
    </message>
    <message>
        <source>%x  (szöveg vége egyezik)</source>
        <translation>%x  (text ends with)</translation>
    </message>
    <message>
        <source>NULL (nincs értéke)</source>
        <translation>NULL (has no value)</translation>
    </message>
    <message>
        <source>NOT NULL (van értéke)</source>
        <translation>NOT NULL (has a value)</translation>
    </message>
    <message>
        <source>Unselect all fields</source>
        <translation>Unselect all fields</translation>
    </message>
    <message>
        <source>Feltétel elfogadása</source>
        <translation>Accept the condition</translation>
    </message>
    <message>
        <source>Feltétel törlése</source>
        <translation>Clear the condition</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>Functions</translation>
    </message>
    <message>
        <source>Logical operators</source>
        <translation>Logical operators</translation>
    </message>
    <message>
        <source>Condition</source>
        <translation>Condition</translation>
    </message>
    <message>
        <source>Value(s)</source>
        <translation>Value(s)</translation>
    </message>
    <message>
        <source>fields</source>
        <translation>fields</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Select all fields</source>
        <translation>Select all fields</translation>
    </message>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Common</name>
    <message>
        <source>böngész</source>
        <translation>browse</translation>
    </message>
    <message>
        <source>új tétel</source>
        <translation>new record</translation>
    </message>
    <message>
        <source>módosítás</source>
        <translation>edit</translation>
    </message>
    <message>
        <source>változtatás</source>
        <translation>change</translation>
    </message>
    <message>
        <source>megnéz</source>
        <translation>view</translation>
    </message>
    <message>
        <source>&amp;Vissza (nem választ ki)</source>
        <translation>&amp;Back (choose nothing)</translation>
    </message>
    <message>
        <source>Marad a régi dátum</source>
        <translation>The old date stays</translation>
    </message>
    <message>
        <source>&amp;OK (kiválaszt)</source>
        <translation>&amp;OK (choose)</translation>
    </message>
    <message>
        <source>Kiválasztjuk a dátumot</source>
        <translation>Choose this date</translation>
    </message>
    <message>
        <source>Előző év</source>
        <translation>Previous year</translation>
    </message>
    <message>
        <source>Következő év</source>
        <translation>Next year</translation>
    </message>
    <message>
        <source>   Kérem, döntsön!</source>
        <translation>   Please decide</translation>
    </message>
    <message>
        <source>   Figyelmeztetés</source>
        <translation>   Warning</translation>
    </message>
    <message>
        <source>   Hiba történt</source>
        <translation>   An error occurred</translation>
    </message>
    <message>
        <source>   Párbeszéd ablak</source>
        <translation>   Dialog</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Database: %1</source>
        <translation>Database: %1</translation>
    </message>
    <message>
        <source>User Name:</source>
        <translation>User Name:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
</context>
<context>
    <name>Exec</name>
    <message>
        <source>Egyéb matematikai, memória vagy Win32 hiba.</source>
        <translation>Other arithmetic, memory or system error.</translation>
    </message>
    <message>
        <source>Egyéb adatbázis hiba.</source>
        <translation>Other database error.</translation>
    </message>
    <message>
        <source>Variant hiba.</source>
        <translation>Variant error.</translation>
    </message>
    <message>
        <source>Ismeretlen hiba történt.</source>
        <translation>An unknown error occurred.</translation>
    </message>
    <message>
        <source>Hiányzó objektum.</source>
        <translation>Missing object.</translation>
    </message>
    <message>
        <source>Katasztrofális hiba.</source>
        <translation>Catastrophic error.</translation>
    </message>
    <message>
        <source>Kulcs hiba.</source>
        <translation>Key error.</translation>
    </message>
    <message>
        <source>Rossz, vagy hiányzó adat.</source>
        <translation>Wrong or missing data.</translation>
    </message>
    <message>
        <source>Adat nincs a törzsben.</source>
        <translation>The value is not in the master table.</translation>
    </message>
    <message>
        <source>Ismeretlen adatbázis.</source>
        <translation>Unknown database.</translation>
    </message>
    <message>
        <source>Általános SQL hiba.</source>
        <translation>General SQL error.</translation>
    </message>
    <message>
        <source>Hibás kifejezés.</source>
        <translation>Invalid expression.</translation>
    </message>
    <message>
        <source>Nincs ilyen tábla.</source>
        <translation>No such table.</translation>
    </message>
    <message>
        <source>Nincs ilyen mező.</source>
        <translation>No such field.</translation>
    </message>
    <message>
        <source>Számítási hiba vagy túlcsordulás.</source>
        <translation>Arithmetic error or overflow.</translation>
    </message>
    <message>
        <source>Konverziós hiba.</source>
        <translation>Conversion error.</translation>
    </message>
    <message>
        <source>Tiltott null érték</source>
        <translation>Null value not allowed</translation>
    </message>
    <message>
        <source>Dupla kulcs</source>
        <translation>Duplicate key</translation>
    </message>
    <message>
        <source>Nincs ilyen file.</source>
        <translation>No such file.</translation>
    </message>
    <message>
        <source>SQL hiba</source>
        <translation>SQL error</translation>
    </message>
    <message>
        <source>Egyéb hiba.</source>
        <translation>Other error.</translation>
    </message>
    <message>
        <source>*** Hibás utasítás (</source>
        <translation>*** Failed statement (</translation>
    </message>
    <message>
        <source>Konvertálási hiba. [</source>
        <translation>Conversion error. [</translation>
    </message>
    <message>
        <source>*** Fájlhiba (</source>
        <translation>*** File error (</translation>
    </message>
    <message>
        <source>A hibafájl nem írható. [</source>
        <translation>The error file cannot be written. [</translation>
    </message>
    <message>
        <source> : Hibás SQL utasítás:</source>
        <translation> : failed SQL statement:</translation>
    </message>
    <message>
        <source>Cannot rename %1 to %2</source>
        <translation>Cannot rename %1 to %2</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unknown error</translation>
    </message>
</context>
<context>
    <name>Framework</name>
    <message>
        <source>Önnek nincs joga az alábbi táblát megtekinteni:
</source>
        <translation>You have no right to view this table:
</translation>
    </message>
    <message>
        <source>A kód nincs a szótárban.</source>
        <translation>The code is not in the dictionary.</translation>
    </message>
    <message>
        <source>Előbb fejezze be az új felvitelt.</source>
        <translation>Finish the new record first.</translation>
    </message>
    <message>
        <source>Választás szótárból</source>
        <translation>Choose from the dictionary</translation>
    </message>
    <message>
        <source>További információk</source>
        <translation>More information</translation>
    </message>
    <message>
        <source>Kép</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>Kép megjelenítése</source>
        <translation>Show the picture</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Szövegfájl szerkesztése</source>
        <translation>Edit the text file</translation>
    </message>
    <message>
        <source>Nap</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>Név?</source>
        <translation>Name?</translation>
    </message>
    <message>
        <source>Karton</source>
        <translation>Ledger</translation>
    </message>
    <message>
        <source>Forgalmi karton</source>
        <translation>Turnover ledger</translation>
    </message>
    <message>
        <source>Ügyfél</source>
        <translation>Client</translation>
    </message>
    <message>
        <source>Ügyfél kiválasztása</source>
        <translation>Choose a client</translation>
    </message>
    <message>
        <source>Megadható értékek: </source>
        <translation>Allowed values: </translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found</source>
        <translation>Field &apos;%1&apos; not found</translation>
    </message>
    <message>
        <source>Feltételek szerinti szűrés :</source>
        <translation>Filter by conditions :</translation>
    </message>
    <message>
        <source>Mező név</source>
        <translation>Field name</translation>
    </message>
    <message>
        <source>Kell?</source>
        <translation>Show?</translation>
    </message>
    <message>
        <source>és/vagy</source>
        <translation>and/or</translation>
    </message>
    <message>
        <source>Feltétel</source>
        <translation>Condition</translation>
    </message>
    <message>
        <source>Lekrérdezés indítása itt</source>
        <translation>Run the query here</translation>
    </message>
    <message>
        <source>Új lekérdezés</source>
        <translation>New query</translation>
    </message>
    <message>
        <source>Feltételek és kiválasztások törlése</source>
        <translation>Clear conditions and choices</translation>
    </message>
    <message>
        <source>Nyomtatási kép</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>Tárolás táblába</source>
        <translation>Store in a table</translation>
    </message>
    <message>
        <source>&amp;Feltétel megadása</source>
        <translation>Set a &amp;condition</translation>
    </message>
    <message>
        <source>Feltétel &amp;törlése</source>
        <translation>&amp;Clear the condition</translation>
    </message>
    <message>
        <source>Minden feltétel törlés</source>
        <translation>Clear every condition</translation>
    </message>
    <message>
        <source>&amp;Befejez</source>
        <translation>&amp;Finish</translation>
    </message>
    <message>
        <source>&amp;Vissza (nincs feltétel)</source>
        <translation>&amp;Back (no condition)</translation>
    </message>
    <message>
        <source>Érték</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>(-tól)</source>
        <translation>(from)</translation>
    </message>
    <message>
        <source>Érték 2 (-ig)</source>
        <translation>Value 2 (to)</translation>
    </message>
    <message>
        <source>Különböző értékek</source>
        <translation>Distinct values</translation>
    </message>
    <message>
        <source>F&amp;eltétel elfogadása</source>
        <translation>&amp;Accept the condition</translation>
    </message>
    <message>
        <source>Mé&amp;gsem</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>A lista címsora:</source>
        <translation>Title of the list:</translation>
    </message>
    <message>
        <source>SQL utasitás - csak halandók irjanak bele!</source>
        <translation>SQL statement - edit only if you know what you do!</translation>
    </message>
    <message>
        <source>A lekérdezés eredménytáblája</source>
        <translation>Result table of the query</translation>
    </message>
    <message>
        <source>Nincs mit nyomtatni.</source>
        <translation>Nothing to print.</translation>
    </message>
    <message>
        <source>Nincs mit tárolni</source>
        <translation>Nothing to store</translation>
    </message>
    <message>
        <source>Megadott feltétel:
</source>
        <translation>Condition given:
</translation>
    </message>
    <message>
        <source> * Nincs megadva feltétel *</source>
        <translation> * No condition given *</translation>
    </message>
    <message>
        <source>
Kiválasztott mezők:
</source>
        <translation>
Fields chosen:
</translation>
    </message>
    <message>
        <source> * Nincs kiválasztva mező *</source>
        <translation> * No field chosen *</translation>
    </message>
    <message>
        <source>Az első %1 különböző érték</source>
        <translation>The first %1 distinct values</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid value for the field %2</source>
        <translation>&apos;%1&apos; is not a valid value for the field %2</translation>
    </message>
    <message>
        <source>Nem sikerült az új adat felvitel.</source>
        <translation>The new record could not be stored.</translation>
    </message>
    <message>
        <source>Javítsa a hibás adatokat!</source>
        <translation>Correct the invalid data.</translation>
    </message>
    <message>
        <source>A tétel már nincs meg: valaki törölte vagy átírta a kulcsát.</source>
        <translation>The record is gone: someone deleted it or changed its key.</translation>
    </message>
    <message>
        <source>Nincs ilyen tábla:</source>
        <translation>No such table:</translation>
    </message>
    <message>
        <source>Törzs karbantartás</source>
        <translation>Master data maintenance</translation>
    </message>
    <message>
        <source> * Tábla neve: </source>
        <translation> * Table: </translation>
    </message>
    <message>
        <source>Első tétel</source>
        <translation>First record</translation>
    </message>
    <message>
        <source>Előző tétel</source>
        <translation>Previous record</translation>
    </message>
    <message>
        <source>Következő tétel</source>
        <translation>Next record</translation>
    </message>
    <message>
        <source>Utolsó tétel</source>
        <translation>Last record</translation>
    </message>
    <message>
        <source>Új tétel</source>
        <translation>New record</translation>
    </message>
    <message>
        <source>Törlés</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Módosítás</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Aktuálisból újat</source>
        <translation>New from current</translation>
    </message>
    <message>
        <source>Mégsem</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Kiválaszt</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Navigációs és törzs kezelő gombsor</source>
        <translation>Navigation and record buttons</translation>
    </message>
    <message>
        <source>Sorrend:</source>
        <translation>Order:</translation>
    </message>
    <message>
        <source>Sorrend beállitása</source>
        <translation>Set the order</translation>
    </message>
    <message>
        <source>Keresni:</source>
        <translation>Search:</translation>
    </message>
    <message>
        <source>Keresés</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>+ Enter</source>
        <translation>+ Enter</translation>
    </message>
    <message>
        <source>Csak aktív</source>
        <translation>Active only</translation>
    </message>
    <message>
        <source>Csak az aktív tételeket látjuk</source>
        <translation>Only the active records are shown</translation>
    </message>
    <message>
        <source>Csak olvasható</source>
        <translation>Read only</translation>
    </message>
    <message>
        <source>Navigáció</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>Frissít</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Adatkezelés</source>
        <translation>Records</translation>
    </message>
    <message>
        <source>Uj tétel</source>
        <translation>New record</translation>
    </message>
    <message>
        <source>OK, tárolás</source>
        <translation>OK, store</translation>
    </message>
    <message>
        <source>Nem tároljuk mégsem</source>
        <translation>Do not store</translation>
    </message>
    <message>
        <source>Lista</source>
        <translation>List</translation>
    </message>
    <message>
        <source>&amp;Teljes lista</source>
        <translation>&amp;Full list</translation>
    </message>
    <message>
        <source>Teljes lista &amp;táblázatba</source>
        <translation>Full list to a &amp;spreadsheet</translation>
    </message>
    <message>
        <source>Saját öszeállítású lista</source>
        <translation>Custom list</translation>
    </message>
    <message>
        <source>Beállítások</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Keresés Enter lenyomása után</source>
        <translation>Search after pressing Enter</translation>
    </message>
    <message>
        <source>Vissza</source>
        <translation>Back</translation>
    </message>
    <message>
        <source> tétel</source>
        <translation> records</translation>
    </message>
    <message>
        <source> (szűrt, csak aktív)</source>
        <translation> (filtered, active only)</translation>
    </message>
    <message>
        <source> (szűrt)</source>
        <translation> (filtered)</translation>
    </message>
    <message>
        <source> (csak aktív)</source>
        <translation> (active only)</translation>
    </message>
    <message>
        <source>Adatbevitel közben van. Tárolja le, vagy dobja el!</source>
        <translation>A record is being edited. Store it or discard it.</translation>
    </message>
    <message>
        <source>Adatbevitel közben van. Biztosan bezárja az ablakot?</source>
        <translation>A record is being edited. Close the window anyway?</translation>
    </message>
    <message>
        <source>Igen, mentéssel</source>
        <translation>Yes, and store</translation>
    </message>
    <message>
        <source>Igen, mentés nélkül</source>
        <translation>Yes, without storing</translation>
    </message>
    <message>
        <source>Kitöltendő mezőt üresen hagyott : </source>
        <translation>A required field was left empty: </translation>
    </message>
    <message>
        <source>Már van ilyen kódú tétel.
</source>
        <translation>A record with this code already exists.
</translation>
    </message>
    <message>
        <source>Nem tárolható az alábbi hiba miatt:
</source>
        <translation>Cannot be stored because of this error:
</translation>
    </message>
    <message>
        <source>Nem törölhet elsődleges kulcs nélküli táblából</source>
        <translation>Rows cannot be deleted from a table without a primary key</translation>
    </message>
    <message>
        <source>Biztosan törli az aktuális tételt?</source>
        <translation>Delete the current record?</translation>
    </message>
    <message>
        <source>Csak lekérdezés (SELECT) futtatható.</source>
        <translation>Only a query (SELECT) can be run.</translation>
    </message>
    <message>
        <source>=    egyenlő</source>
        <translation>=    equal</translation>
    </message>
    <message>
        <source>&gt;    nagyobb</source>
        <translation>&gt;    greater</translation>
    </message>
    <message>
        <source>&gt;=  nagyobb, vagy egyenlő</source>
        <translation>&gt;=  greater or equal</translation>
    </message>
    <message>
        <source>&lt;    kisebb</source>
        <translation>&lt;    less</translation>
    </message>
    <message>
        <source>&lt;=  kisebb, vagy egyenlő</source>
        <translation>&lt;=  less or equal</translation>
    </message>
    <message>
        <source>&lt;&gt;  nem egyenlő</source>
        <translation>&lt;&gt;  not equal</translation>
    </message>
    <message>
        <source>%t% szöveget tartalmaz bárhol</source>
        <translation>%t% text contains</translation>
    </message>
    <message>
        <source>%t   szöveg vége</source>
        <translation>%t   text ends with</translation>
    </message>
    <message>
        <source>t%   szöveg kezdete</source>
        <translation>t%   text starts with</translation>
    </message>
    <message>
        <source>[]    tól - ig</source>
        <translation>[]    from - to</translation>
    </message>
    <message>
        <source>null érték nélkül</source>
        <translation>null without a value</translation>
    </message>
    <message>
        <source>A módosítás egynél több sort érintett volna, ezért nem történt meg.
A tábla sorai nem különböztethetők meg egymástól.</source>
        <translation>The change would have touched more than one row, so it was not made.
The rows of the table cannot be told apart.</translation>
    </message>
    <message>
        <source>Nem sikerült a módosítás.
Valaki törölte a tételt, vagy átírta a kulcsot vagy egyéb hiba történt.
Mindenképpen tárolni akarja a módosításait?</source>
        <translation>The change failed.
Someone deleted the record or changed its key, or another error occurred.
Store your changes anyway?</translation>
    </message>
    <message>
        <source>A törlés egynél több sort érintett volna, ezért nem történt meg.
A tábla sorai nem különböztethetők meg egymástól.</source>
        <translation>The delete would have touched more than one row, so it was not made.
The rows of the table cannot be told apart.</translation>
    </message>
</context>
<context>
    <name>Import</name>
    <message>
        <source>A beolvasás megtörtént</source>
        <translation>The import is done</translation>
    </message>
    <message>
        <source>Beolvasás:</source>
        <translation>Import:</translation>
    </message>
    <message>
        <source>Adja meg a beolvasandó fájl nevét! </source>
        <translation>Enter the name of the file to import </translation>
    </message>
    <message>
        <source>A megadott file nem létezik! </source>
        <translation>The file given does not exist </translation>
    </message>
    <message>
        <source>Az SQL tábla </source>
        <translation>The SQL table </translation>
    </message>
    <message>
        <source> nem létezik, vagy hibás a kulcsmezők megadása </source>
        <translation> does not exist, or its key fields are given wrongly </translation>
    </message>
    <message>
        <source>Hiányzó adatok a beolvasás vezérlőben: </source>
        <translation>Data missing from the import control: </translation>
    </message>
    <message>
        <source>Nincs ilyen munkalap a fájlban: </source>
        <translation>The file has no such worksheet: </translation>
    </message>
    <message>
        <source>Szerkezeti hiba :</source>
        <translation>Structure error :</translation>
    </message>
    <message>
        <source> oszlop elvárt fejléce :</source>
        <translation> column, expected header :</translation>
    </message>
    <message>
        <source>, helyette  </source>
        <translation>, found  </translation>
    </message>
    <message>
        <source> van</source>
        <translation> </translation>
    </message>
    <message>
        <source>A beolvasandó fájl szerkezete nem felel meg a definícióknak</source>
        <translation>The structure of the file does not match the definitions</translation>
    </message>
    <message>
        <source>Átmeneti tábla készítési hiba: </source>
        <translation>The temporary table could not be made: </translation>
    </message>
    <message>
        <source> üres;</source>
        <translation> empty;</translation>
    </message>
    <message>
        <source> nincs a törzsben;</source>
        <translation> not in the master table;</translation>
    </message>
    <message>
        <source> hibás érték;</source>
        <translation> invalid value;</translation>
    </message>
    <message>
        <source> ismétlődő kulcs, már a </source>
        <translation> repeated key, already in row </translation>
    </message>
    <message>
        <source>. sorban szerepelt;</source>
        <translation>;</translation>
    </message>
    <message>
        <source>Beolvasási definíció (modul / tábla):</source>
        <translation>Import definition (module / table):</translation>
    </message>
    <message>
        <source>Excel file név:</source>
        <translation>Spreadsheet file name:</translation>
    </message>
    <message>
        <source>Lap (sheet) sorszáma:</source>
        <translation>Sheet number:</translation>
    </message>
    <message>
        <source>vagy megnevezése:</source>
        <translation>or name:</translation>
    </message>
    <message>
        <source>a céltábla szerkezete</source>
        <translation>the target table&apos;s structure</translation>
    </message>
    <message>
        <source>Átmeneti tábla mintája:</source>
        <translation>Temporary table like:</translation>
    </message>
    <message>
        <source>ideiglenes mappa</source>
        <translation>temporary folder</translation>
    </message>
    <message>
        <source>Listák mappája:</source>
        <translation>Folder of the lists:</translation>
    </message>
    <message>
        <source>Ebben az adatbázisban nincs BEOVEZ tábla: nincs mit beolvasni.</source>
        <translation>This database has no BEOVEZ table: there is nothing to import.</translation>
    </message>
    <message>
        <source>A BEOVEZ tábla üres: nincs beolvasási definíció.</source>
        <translation>The BEOVEZ table is empty: there is no import definition.</translation>
    </message>
    <message>
        <source>Excel beolvasás</source>
        <translation>Spreadsheet import</translation>
    </message>
    <message>
        <source>Excel file tárolás</source>
        <translation>Store the spreadsheet file</translation>
    </message>
    <message>
        <source>Hibalista</source>
        <translation>Error list</translation>
    </message>
    <message>
        <source>Feldolgozott tételek</source>
        <translation>Processed rows</translation>
    </message>
    <message>
        <source>Beolvasási hibalista</source>
        <translation>Import error list</translation>
    </message>
    <message>
        <source>A tábla változatlan maradt: a hiba előtt feldolgozott %1 sor nem került be.</source>
        <translation>The table was left as it was: the %1 rows processed before the error were not stored.</translation>
    </message>
    <message>
        <source>Tallóz</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>Átmeneti táblán keresztül</source>
        <translation>Through a temporary table</translation>
    </message>
    <message>
        <source>Tovább</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Mégse</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Nyomtatási kép</source>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>Megtekintés Excelben</source>
        <translation>Show in the spreadsheet program</translation>
    </message>
    <message>
        <source> Excel file név</source>
        <translation> Spreadsheet file name</translation>
    </message>
    <message>
        <source> Excel tábla  lap (sheet) sorszáma:</source>
        <translation> Sheet number:</translation>
    </message>
    <message>
        <source>vagy megnevezése</source>
        <translation>or name</translation>
    </message>
    <message>
        <source> SQL tábla neve:</source>
        <translation> SQL table:</translation>
    </message>
    <message>
        <source>Indul</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Vissza</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>Output</name>
    <message>
        <source>Adjon meg egy érvényes fájlnevet</source>
        <translation>Enter a valid file name</translation>
    </message>
    <message>
        <source>: a lekérdezés nem nyitható (can not open query)</source>
        <translation>: the query cannot be opened</translation>
    </message>
    <message>
        <source>A fájl: </source>
        <translation>The file </translation>
    </message>
    <message>
        <source>Nincs adat, amit tárolni lehetne.</source>
        <translation>There is no data to store.</translation>
    </message>
    <message>
        <source>Eredmény mentése más táblába</source>
        <translation>Save the result to another table</translation>
    </message>
    <message>
        <source>The printer could not be started.</source>
        <translation>The printer could not be started.</translation>
    </message>
    <message>
        <source>Letárol táblába</source>
        <translation>Store in a table</translation>
    </message>
    <message>
        <source>Letárol szövegfájlba</source>
        <translation>Store in a text file</translation>
    </message>
    <message>
        <source>Nyomtatás beállítás</source>
        <translation>Printer setup</translation>
    </message>
    <message>
        <source>Betű beállítás</source>
        <translation>Font setup</translation>
    </message>
    <message>
        <source>Nincs nyomtató. Menti a listát PDF fájlba?</source>
        <translation>There is no printer. Save the listing as a PDF file?</translation>
    </message>
    <message>
        <source>Lista mentése PDF-be</source>
        <translation>Save the listing as PDF</translation>
    </message>
    <message>
        <source>Tárolás szövegfájlba</source>
        <translation>Store in a text file</translation>
    </message>
    <message>
        <source>Szöveges állomány |*.RTF</source>
        <translation>Rich text file |*.RTF</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Mentés</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Mentés másként</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>Újratöltés</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Nyomtatás</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Képernyőre</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Nyomtatóra</source>
        <translation>To the printer</translation>
    </message>
    <message>
        <source>Vissza</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Cannot write the text: there is no file name.</source>
        <translation>Cannot write the text: there is no file name.</translation>
    </message>
    <message>
        <source>A szöveget mentettük</source>
        <translation>The text was saved</translation>
    </message>
    <message>
        <source>Szöveg file|*.TXT</source>
        <translation>Text file|*.TXT</translation>
    </message>
    <message>
        <source>A szöveget mentettük </source>
        <translation>The text was saved as </translation>
    </message>
    <message>
        <source> néven</source>
        <translation> </translation>
    </message>
    <message>
        <source>Menti a változtatásokat?</source>
        <translation>Save the changes?</translation>
    </message>
    <message>
        <source>Mentés és kilépés</source>
        <translation>Save and close</translation>
    </message>
    <message>
        <source>Kilépés mentés nélkül</source>
        <translation>Close without saving</translation>
    </message>
    <message>
        <source>Szerkesztés folytatása</source>
        <translation>Go on editing</translation>
    </message>
    <message>
        <source>elkészült: </source>
        <translation>is ready. </translation>
    </message>
    <message>
        <source>Kívánja megnyitni?</source>
        <translation>Open it?</translation>
    </message>
    <message>
        <source>Excel tábla (XLS)|*.XLS|Excel tábla (XLSX) 2007-től|*.XLSX|dBaseIII tábla (DBF; TIMESTAMP, TIME szövegként: éééé-hh-nn óó:pp:mm.ffff)|*.DBF|Szövegfájl (TXT; fejléc, TAB-bal elválasztva)|*.TXT|Paradox (DB)|*.DB|SQL script (SQL)|*.SQL|Excel tábla makrobarát (XLSM)|*.XLSM</source>
        <translation>Excel workbook (XLS)|*.XLS|Excel workbook (XLSX) 2007 and later|*.XLSX|dBaseIII table (DBF; TIMESTAMP, TIME as text: yyyy-mm-dd hh:mm:ss.ffff)|*.DBF|Text file (TXT; header, TAB separated)|*.TXT|Paradox (DB)|*.DB|SQL script (SQL)|*.SQL|Excel macro-enabled workbook (XLSM)|*.XLSM</translation>
    </message>
    <message>
        <source>A közvetlenül megnyitott dBase tábla sorai nem exportálhatók innen. Nyissa meg a tábla mappáját STANDARD aliasként, és futtasson rá egy SELECT-et: annak eredménye minden formában menthető.</source>
        <translation>The rows of a dBase table opened directly cannot be exported from here. Open the folder of the table as a STANDARD alias and run a SELECT on it: its result can be saved in every form.</translation>
    </message>
    <message>
        <source>A parancs ablak nem üres. Lecseréli a szövegét az INSERT utasításokra?</source>
        <translation>The command area is not empty. Replace its text with the INSERT statements?</translation>
    </message>
</context>
<context>
    <name>QtInteraction</name>
    <message>
        <source>Database Login</source>
        <translation>Database Login</translation>
    </message>
</context>
<context>
    <name>Schema</name>
    <message>
        <source>QparamOpen hiba, paraméter tömbök eltérő méretűek, Query=</source>
        <translation>QparamOpen error, the parameter arrays differ in size, Query=</translation>
    </message>
    <message>
        <source>Definíciós file: %1 nem található</source>
        <translation>Definition file %1 not found</translation>
    </message>
</context>
<context>
    <name>ScriptRunner</name>
    <message>
        <source> beolvasva :</source>
        <translation> read:</translation>
    </message>
    <message>
        <source> db végrehajtva,</source>
        <translation> executed,</translation>
    </message>
    <message>
        <source>Nem volt hibás utasítás</source>
        <translation>No statement failed</translation>
    </message>
    <message>
        <source> db hibás utasítás, letárolva a </source>
        <translation> failed statement(s), stored in </translation>
    </message>
    <message>
        <source>_BAD.TXT fájlba.</source>
        <translation>_BAD.TXT.</translation>
    </message>
    <message>
        <source> db utasítás kimenetele ismeretlen (megszakadt a kapcsolat), megjegyzésként letárolva a </source>
        <translation> statement(s) with unknown outcome (the connection was lost), stored as comments in </translation>
    </message>
    <message>
        <source> db kliensbeállítás (nem lett elküldve).</source>
        <translation> client setting(s) (not sent).</translation>
    </message>
    <message>
        <source> db szkriptben nem támogatott parancs kihagyva.</source>
        <translation> command(s) not supported in scripts skipped.</translation>
    </message>
    <message>
        <source>Tranzakciók: %1 utasítás véglegesítve (commit), %2 visszavonva (rollback).</source>
        <translation>Transactions: %1 statement(s) committed, %2 rolled back.</translation>
    </message>
    <message>
        <source>A záró commit nem sikerült: </source>
        <translation>The final commit failed: </translation>
    </message>
    <message>
        <source>Az első hibás utasításnál megállt (--bail)</source>
        <translation>Stopped at the first failed statement (--bail)</translation>
    </message>
    <message>
        <source>Leállítva (Halt)</source>
        <translation>Halted</translation>
    </message>
    <message>
        <source>: a %1. sortól a szkript többi része nem futott le, a szkript nem lett átnevezve.</source>
        <translation>: the rest of the script from line %1 did not run; the script was not renamed.</translation>
    </message>
    <message>
        <source>A szkript nem lett átnevezve: </source>
        <translation>The script was not renamed: </translation>
    </message>
</context>
<context>
    <name>TImportStartfm</name>
    <message>
        <source>Táblázat beolvasása (Excel import)</source>
        <translation>Spreadsheet import (Excel)</translation>
    </message>
</context>
<context>
    <name>TRtfViewfm</name>
    <message>
        <source>Lista megtekintése</source>
        <translation>Listing viewer</translation>
    </message>
</context>
<context>
    <name>TTextEditfm</name>
    <message>
        <source>Szöveges fájl szerkesztése</source>
        <translation>Edit a text file</translation>
    </message>
</context>
<context>
    <name>TTorzsfm</name>
    <message>
        <source>Törzs kezelő </source>
        <translation>Master data </translation>
    </message>
</context>
<context>
    <name>TXLSprocfm</name>
    <message>
        <source>Táblázat betöltése</source>
        <translation>Spreadsheet import</translation>
    </message>
</context>
<context>
    <name>TgetdatumFm</name>
    <message>
        <source>Dátum kiválasztása</source>
        <translation>Choose a date</translation>
    </message>
</context>
<context>
    <name>Ttorzsmazsolafm</name>
    <message>
        <source>Törzslista</source>
        <translation>Master list</translation>
    </message>
</context>
<context>
    <name>Tvelmor2fm</name>
    <message>
        <source>Language:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>automatic (the system&apos;s)</source>
        <translation>automatic (the system&apos;s)</translation>
    </message>
    <message>
        <source>Used from the next start.</source>
        <translation>Used from the next start.</translation>
    </message>
    <message>
        <source>Save structure:</source>
        <translation>Save structure:</translation>
    </message>
    <message>
        <source>whole structure</source>
        <translation>whole structure</translation>
    </message>
    <message>
        <source>part before the data (restore)</source>
        <translation>part before the data (restore)</translation>
    </message>
    <message>
        <source>part after the data (restore)</source>
        <translation>part after the data (restore)</translation>
    </message>
    <message>
        <source>%1 was written in UTF-8: %2 cannot hold all of its names and texts.</source>
        <translation>%1 was written in UTF-8: %2 cannot hold all of its names and texts.</translation>
    </message>
    <message>
        <source>Velmor - Manage databases by SQL</source>
        <translation>Velmor - Manage databases by SQL</translation>
    </message>
    <message>
        <source>BDE Databases</source>
        <translation>Databases</translation>
    </message>
    <message>
        <source>Tables</source>
        <translation>Tables</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Clear</translation>
    </message>
    <message>
        <source>Clear command area</source>
        <translation>Clear command area</translation>
    </message>
    <message>
        <source>&amp;Build</source>
        <translation>&amp;Build</translation>
    </message>
    <message>
        <source>&amp;Exec</source>
        <translation>&amp;Exec</translation>
    </message>
    <message>
        <source>Open / Execute SQL</source>
        <translation>Open / Execute SQL</translation>
    </message>
    <message>
        <source>&amp;Halt</source>
        <translation>&amp;Halt</translation>
    </message>
    <message>
        <source>Halt</source>
        <translation>Halt</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>Open SQL file</source>
        <translation>Open SQL file</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>Save SQL file</source>
        <translation>Save SQL file</translation>
    </message>
    <message>
        <source>&amp;Prev.</source>
        <translation>&amp;Prev.</translation>
    </message>
    <message>
        <source>Previous SQL from history</source>
        <translation>Previous SQL from history</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Next</translation>
    </message>
    <message>
        <source>Next SQL from history</source>
        <translation>Next SQL from history</translation>
    </message>
    <message>
        <source>&amp;Font</source>
        <translation>&amp;Font</translation>
    </message>
    <message>
        <source>Open &amp;&amp; Exec</source>
        <translation>Open &amp;&amp; Exec</translation>
    </message>
    <message>
        <source>Exec &amp;All</source>
        <translation>Exec &amp;All</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Insert</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Save database</source>
        <translation>Save database</translation>
    </message>
    <message>
        <source>Open database</source>
        <translation>Open database</translation>
    </message>
    <message>
        <source>Clear SQL text before edit a new command</source>
        <translation>Clear SQL text before edit a new command</translation>
    </message>
    <message>
        <source>Use qualified names (Table.Field)</source>
        <translation>Use qualified names (Table.Field)</translation>
    </message>
    <message>
        <source>History (Executed and error)</source>
        <translation>History (Executed and error)</translation>
    </message>
    <message>
        <source>Step by step</source>
        <translation>Step by step</translation>
    </message>
    <message>
        <source>Stop after error and show a message</source>
        <translation>Stop after error and show a message</translation>
    </message>
    <message>
        <source>Abort after error</source>
        <translation>Abort after error</translation>
    </message>
    <message>
        <source>Automatically save error to file </source>
        <translation>Automatically save error to file </translation>
    </message>
    <message>
        <source>Automatically save command history</source>
        <translation>Automatically save command history</translation>
    </message>
    <message>
        <source>Report just the wrong SQL line(s)</source>
        <translation>Report just the wrong SQL line(s)</translation>
    </message>
    <message>
        <source>Report unaffected commands as error</source>
        <translation>Report unaffected commands as error</translation>
    </message>
    <message>
        <source>No TMP_ tables</source>
        <translation>No TMP_ tables</translation>
    </message>
    <message>
        <source>Enable /* */</source>
        <translation>Enable /* */</translation>
    </message>
    <message>
        <source>Clear command before</source>
        <translation>Clear command before</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Clear history</source>
        <translation>Clear history</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Save history</source>
        <translation>Save history</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Commands</translation>
    </message>
    <message>
        <source>Actual:</source>
        <translation>Actual:</translation>
    </message>
    <message>
        <source>Total:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <source>Done:</source>
        <translation>Done:</translation>
    </message>
    <message>
        <source>Error:</source>
        <translation>Error:</translation>
    </message>
    <message>
        <source>Rows affected:</source>
        <translation>Rows affected:</translation>
    </message>
    <message>
        <source>Executed</source>
        <translation>Executed</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Memó</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>DB Info</source>
        <translation>DB Info</translation>
    </message>
    <message>
        <source>Table Info</source>
        <translation>Table Info</translation>
    </message>
    <message>
        <source>DB Structure</source>
        <translation>DB Structure</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>List (Preview) table</source>
        <translation>List (Preview) table</translation>
    </message>
    <message>
        <source>Save as a table</source>
        <translation>Save as a table</translation>
    </message>
    <message>
        <source>to XLS</source>
        <translation>to XLS</translation>
    </message>
    <message>
        <source>Save by Excel</source>
        <translation>Save by Excel</translation>
    </message>
    <message>
        <source>First record</source>
        <translation>First record</translation>
    </message>
    <message>
        <source>Prior record</source>
        <translation>Prior record</translation>
    </message>
    <message>
        <source>Next record</source>
        <translation>Next record</translation>
    </message>
    <message>
        <source>Last record</source>
        <translation>Last record</translation>
    </message>
    <message>
        <source>Locate:</source>
        <translation>Locate:</translation>
    </message>
    <message>
        <source>Insert Into:</source>
        <translation>Insert Into:</translation>
    </message>
    <message>
        <source>&amp;Database</source>
        <translation>&amp;Database</translation>
    </message>
    <message>
        <source>Open an INTERBASE file</source>
        <translation>Open an INTERBASE file</translation>
    </message>
    <message>
        <source>Open an Interbase file anywhere</source>
        <translation>Open an Interbase file anywhere</translation>
    </message>
    <message>
        <source>Open a dBase file</source>
        <translation>Open a dBase file</translation>
    </message>
    <message>
        <source>Connect As</source>
        <translation>Connect As</translation>
    </message>
    <message>
        <source>Disconnnect</source>
        <translation>Disconnnect</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Save structure</source>
        <translation>Save structure</translation>
    </message>
    <message>
        <source>Check Structure</source>
        <translation>Check Structure</translation>
    </message>
    <message>
        <source>Update structure</source>
        <translation>Update structure</translation>
    </message>
    <message>
        <source>Save all tables</source>
        <translation>Save all tables</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>Clone</source>
        <translation>Clone</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>S&amp;QL Command</source>
        <translation>S&amp;QL Command</translation>
    </message>
    <message>
        <source>Clea&amp;r command</source>
        <translation>Clea&amp;r command</translation>
    </message>
    <message>
        <source>Build command</source>
        <translation>Build command</translation>
    </message>
    <message>
        <source>&amp;Execute SQL command</source>
        <translation>&amp;Execute SQL command</translation>
    </message>
    <message>
        <source>Execute &amp;ALL SQL command (eg. Trigger)</source>
        <translation>Execute &amp;ALL SQL command (eg. Trigger)</translation>
    </message>
    <message>
        <source>&amp;Previous command</source>
        <translation>&amp;Previous command</translation>
    </message>
    <message>
        <source>&amp;Next command</source>
        <translation>&amp;Next command</translation>
    </message>
    <message>
        <source>&amp;Load from SQL file</source>
        <translation>&amp;Load from SQL file</translation>
    </message>
    <message>
        <source>Load from &amp;SQL file AND Execute</source>
        <translation>Load from &amp;SQL file AND Execute</translation>
    </message>
    <message>
        <source>&amp;Save to SQL file</source>
        <translation>&amp;Save to SQL file</translation>
    </message>
    <message>
        <source>Save to SQL file &amp;as</source>
        <translation>Save to SQL file &amp;as</translation>
    </message>
    <message>
        <source>&amp;Clear history</source>
        <translation>&amp;Clear history</translation>
    </message>
    <message>
        <source>Save &amp;history</source>
        <translation>Save &amp;history</translation>
    </message>
    <message>
        <source>Sa&amp;ve history as </source>
        <translation>Sa&amp;ve history as </translation>
    </message>
    <message>
        <source>&amp;Result</source>
        <translation>&amp;Result</translation>
    </message>
    <message>
        <source>&amp;List (Preview)</source>
        <translation>&amp;List (Preview)</translation>
    </message>
    <message>
        <source>Save as &amp;Table or SQL Text </source>
        <translation>Save as &amp;Table or SQL Text </translation>
    </message>
    <message>
        <source>Save by E&amp;xcel</source>
        <translation>Save by E&amp;xcel</translation>
    </message>
    <message>
        <source>Save to &amp;Command area</source>
        <translation>Save to &amp;Command area</translation>
    </message>
    <message>
        <source>&amp;Browse</source>
        <translation>&amp;Browse</translation>
    </message>
    <message>
        <source>Browse all fields</source>
        <translation>Browse all fields</translation>
    </message>
    <message>
        <source>Browse by &quot;VEZERLO&quot;</source>
        <translation>Browse by &quot;VEZERLO&quot;</translation>
    </message>
    <message>
        <source>Táblázat beolvasása (Excel import)…</source>
        <translation>Spreadsheet import (Excel)…</translation>
    </message>
    <message>
        <source>Adja meg a megnyitandó adattábla file nevét!</source>
        <translation>Enter the name of the table file to open</translation>
    </message>
    <message>
        <source>dBase files (*.DBF)|*.DBF</source>
        <translation>dBase files (*.DBF)|*.DBF</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>SQL files (*.sql)|*.SQL</source>
        <translation>SQL files (*.sql)|*.SQL</translation>
    </message>
    <message>
        <source>Adja meg a megnyitandó SQL parancsfile nevét!</source>
        <translation>Enter the name of the SQL command file to open</translation>
    </message>
    <message>
        <source>Loading and Executing:</source>
        <translation>Loading and Executing:</translation>
    </message>
    <message>
        <source>Adja meg az SQL parancsfile nevét!</source>
        <translation>Enter the name of the SQL command file</translation>
    </message>
    <message>
        <source>A parancs mentve a %1 file-ba</source>
        <translation>The command was saved to the file %1</translation>
    </message>
    <message>
        <source>Adja meg az SQL file nevét!</source>
        <translation>Enter the name of the SQL file</translation>
    </message>
    <message>
        <source>Adja meg a struktúra leíró SQL file nevét!</source>
        <translation>Enter the name of the SQL file that describes the structure</translation>
    </message>
    <message>
        <source>Indulhat a struktúra módosítás?</source>
        <translation>Start changing the structure?</translation>
    </message>
    <message>
        <source>Running %1:%2</source>
        <translation>Running %1:%2</translation>
    </message>
    <message>
        <source>Open </source>
        <translation>Open </translation>
    </message>
    <message>
        <source>Unknown database: %1</source>
        <translation>Unknown database: %1</translation>
    </message>
    <message>
        <source>Connection failed: </source>
        <translation>Connection failed: </translation>
    </message>
    <message>
        <source>Could not connect to %1:
%2</source>
        <translation>Could not connect to %1:
%2</translation>
    </message>
    <message>
        <source>Adja meg a megnyitandó Interbase database nevét!</source>
        <translation>Enter the name of the Interbase database to open</translation>
    </message>
    <message>
        <source>Interbase database (*.GDB)|*.GDB</source>
        <translation>Interbase database (*.GDB)|*.GDB</translation>
    </message>
    <message>
        <source>Script file name</source>
        <translation>Script file name</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Select none</source>
        <translation>Select none</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>Kérem adja meg a tárolás helyét!</source>
        <translation>Please choose where to save</translation>
    </message>
    <message>
        <source>
... (%1 more)</source>
        <translation>
... (%1 more)</translation>
    </message>
    <message>
        <source>These files exist and will be replaced:
%1

Replace them?</source>
        <translation>These files exist and will be replaced:
%1

Replace them?</translation>
    </message>
    <message>
        <source>stopped by an error</source>
        <translation>stopped by an error</translation>
    </message>
    <message>
        <source>Alias name= </source>
        <translation>Alias name= </translation>
    </message>
    <message>
        <source>Driver name=</source>
        <translation>Driver name=</translation>
    </message>
    <message>
        <source>Database parameters:</source>
        <translation>Database parameters:</translation>
    </message>
    <message>
        <source>Connected: </source>
        <translation>Connected: </translation>
    </message>
    <message>
        <source>1 file / all tables</source>
        <translation>1 file / all tables</translation>
    </message>
    <message>
        <source>1 file / table</source>
        <translation>1 file / table</translation>
    </message>
    <message>
        <source>ignore TMP* tables</source>
        <translation>ignore TMP* tables</translation>
    </message>
    <message>
        <source>overwrite existing file(s)</source>
        <translation>overwrite existing file(s)</translation>
    </message>
</context>
<context>
    <name>Validation</name>
    <message>
        <source>Hibás dátum.
</source>
        <translation>Invalid date.
</translation>
    </message>
    <message>
        <source>Kötelező kitölteni.</source>
        <translation>This field must be filled in.</translation>
    </message>
    <message>
        <source>Nem lehet nulla.</source>
        <translation>It cannot be zero.</translation>
    </message>
    <message>
        <source>Nem jó szám.</source>
        <translation>Not a valid number.</translation>
    </message>
    <message>
        <source>Hibás adóazonosító.</source>
        <translation>Invalid tax identification number.</translation>
    </message>
    <message>
        <source>Hibás TAJszám.</source>
        <translation>Invalid social security (TAJ) number.</translation>
    </message>
    <message>
        <source>FIGYELEM!!! Az adószám és a születési dátum egymásnak ellentmondó adatot tartalmaz! Jó az adószám?</source>
        <translation>WARNING!!! The tax number and the date of birth contradict each other! Is the tax number right?</translation>
    </message>
    <message>
        <source>FIGYELEM!!! Az adószám és a születési dátum egymásnak ellentmondó adatot tartalmaz! Jó a dátum?</source>
        <translation>WARNING!!! The tax number and the date of birth contradict each other! Is the date right?</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>The demo database could not be created: %1</source>
        <translation>The demo database could not be created: %1</translation>
    </message>
    <message>
        <source>velmor: --lang takes hu or en
</source>
        <translation>velmor: --lang takes hu or en
</translation>
    </message>
    <message>
        <source>Some configuration lines could not be used:
</source>
        <translation>Some configuration lines could not be used:
</translation>
    </message>
</context>
<context>
    <name>velmor-cli</name>
    <message>
        <source>Lists the configured aliases and their drivers.</source>
        <translation>Lists the configured aliases and their drivers.</translation>
    </message>
    <message>
        <source>Runs one statement; a result set goes to stdout.</source>
        <translation>Runs one statement; a result set goes to stdout.</translation>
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
        <translation>Runs script files statement by statement as isql (or the mysql client) runs them: the
script&apos;s COMMIT, ROLLBACK and SAVEPOINT are kept, SELECTs are read to their end.
A failing statement is printed after &apos;failed:&apos; with the database&apos;s message on stderr
and goes to SCRIPT_BAD.TXT; one whose outcome a lost connection left unknown after
&apos;unknown:&apos;. The script is renamed ..._done_&lt;time&gt;.sql when it ran to its end (not with
--keep-name). --bail stops at the first failed statement. Ctrl+C stops the run before
its next statement, rolls back the script&apos;s open transaction and prints the summary.
Exit 0 done, 1 a statement failed or the run was stopped, 3 a file could not be read
or the database reached.</translation>
    </message>
    <message>
        <source>Writes the database&apos;s structure script (to stdout without -o). --part before
writes what a restore needs before the rows (no foreign keys, indexes or
triggers), --part after the rest; all (the default) writes the whole.</source>
        <translation>Writes the database&apos;s structure script (to stdout without -o). --part before
writes what a restore needs before the rows (no foreign keys, indexes or
triggers), --part after the rest; all (the default) writes the whole.</translation>
    </message>
    <message>
        <source>Writes a Firebird database as scripts that rebuild it in an empty database:
1_before.sql (structure before the data), 2_data.sql (the rows of every table),
3_after.sql (foreign keys, indexes, triggers, sequence values, rights, comments).
Run them in that order, e.g. velmor-cli run NEWDB 1_before.sql 2_data.sql 3_after.sql.</source>
        <translation>Writes a Firebird database as scripts that rebuild it in an empty database:
1_before.sql (structure before the data), 2_data.sql (the rows of every table),
3_after.sql (foreign keys, indexes, triggers, sequence values, rights, comments).
Run them in that order, e.g. velmor-cli run NEWDB 1_before.sql 2_data.sql 3_after.sql.</translation>
    </message>
    <message>
        <source>Compares the database with a structure script and prints the statements that
would bring it up to the script. Exit 0 when nothing differs, 1 when it does.
--update runs them: exit 0 when all ran, 1 when one failed.</source>
        <translation>Compares the database with a structure script and prints the statements that
would bring it up to the script. Exit 0 when nothing differs, 1 when it does.
--update runs them: exit 0 when all ran, 1 when one failed.</translation>
    </message>
    <message>
        <source>Writes INSERT scripts of tables: TABLE.sql each in FOLDER (default: the current
folder), or all into one FILE.</source>
        <translation>Writes INSERT scripts of tables: TABLE.sql each in FOLDER (default: the current
folder), or all into one FILE.</translation>
    </message>
    <message>
        <source>Imports a worksheet (.xlsx or .xls) into TABLE by the definitions BEOVEZ holds for
MODULE and TABLE. Processed rows go to stdout (or FILE), refused rows to stderr.
--temp-table copies the rows into the table only when no row was refused.
Exit 0 when every row was imported, 1 when rows were refused or the import stopped.</source>
        <translation>Imports a worksheet (.xlsx or .xls) into TABLE by the definitions BEOVEZ holds for
MODULE and TABLE. Processed rows go to stdout (or FILE), refused rows to stderr.
--temp-table copies the rows into the table only when no row was refused.
Exit 0 when every row was imported, 1 when rows were refused or the import stopped.</translation>
    </message>
    <message>
        <source>usage: velmor-cli COMMAND [OPTIONS] ARGS...

DB is an alias name, a Firebird database file, or a Firebird server path (host:path,
host/port:path). Passwords come from the alias, the VELMOR_PASSWORD environment variable,
--password-file, or the ib_default_password setting; never from the command line.

commands:
</source>
        <translation>usage: velmor-cli COMMAND [OPTIONS] ARGS...

DB is an alias name, a Firebird database file, or a Firebird server path (host:path,
host/port:path). Passwords come from the alias, the VELMOR_PASSWORD environment variable,
--password-file, or the ib_default_password setting; never from the command line.

commands:
</translation>
    </message>
    <message>
        <source>
common options: --user NAME, --password-file FILE, --quiet, --verbose, --lang hu|en, --help (-h)
</source>
        <translation>
common options: --user NAME, --password-file FILE, --quiet, --verbose, --lang hu|en, --help (-h)
</translation>
    </message>
    <message>
        <source>&apos;velmor-cli COMMAND --help&apos; describes one command; &apos;velmor-cli --version&apos; prints the
version.
</source>
        <translation>&apos;velmor-cli COMMAND --help&apos; describes one command; &apos;velmor-cli --version&apos; prints the
version.
</translation>
    </message>
    <message>
        <source>unknown command %1 (&apos;velmor-cli --help&apos; lists them)</source>
        <translation>unknown command %1 (&apos;velmor-cli --help&apos; lists them)</translation>
    </message>
    <message>
        <source>usage: velmor-cli %1

%2

%3</source>
        <translation>usage: velmor-cli %1

%2

%3</translation>
    </message>
    <message>
        <source>%1 takes no option %2%3</source>
        <translation>%1 takes no option %2%3</translation>
    </message>
    <message>
        <source>--quiet and --verbose exclude each other</source>
        <translation>--quiet and --verbose exclude each other</translation>
    </message>
    <message>
        <source>warning: </source>
        <translation>warning: </translation>
    </message>
    <message>
        <source>--lang takes hu or en</source>
        <translation>--lang takes hu or en</translation>
    </message>
    <message>
        <source>cannot read the password file %1: %2</source>
        <translation>cannot read the password file %1: %2</translation>
    </message>
    <message>
        <source>%1: no such alias or database file</source>
        <translation>%1: no such alias or database file</translation>
    </message>
    <message>
        <source>cannot connect to %1: %2</source>
        <translation>cannot connect to %1: %2</translation>
    </message>
    <message>
        <source>usage: velmor-cli %1</source>
        <translation>usage: velmor-cli %1</translation>
    </message>
    <message>
        <source>%1: written in UTF-8, as %2 cannot hold all of its text</source>
        <translation>%1: written in UTF-8, as %2 cannot hold all of its text</translation>
    </message>
    <message>
        <source>unknown format %1 (text, csv or tsv)</source>
        <translation>unknown format %1 (text, csv or tsv)</translation>
    </message>
    <message>
        <source>%1 rows</source>
        <translation>%1 rows</translation>
    </message>
    <message>
        <source>Rows affected: %1</source>
        <translation>Rows affected: %1</translation>
    </message>
    <message>
        <source>  the connection was lost while it ran: it may have been stored</source>
        <translation>  the connection was lost while it ran: it may have been stored</translation>
    </message>
    <message>
        <source>%1 rows selected</source>
        <translation>%1 rows selected</translation>
    </message>
    <message>
        <source>%1 rows affected</source>
        <translation>%1 rows affected</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1: no such file</translation>
    </message>
    <message>
        <source>%1: not run</source>
        <translation>%1: not run</translation>
    </message>
    <message>
        <source>unknown part %1 (before, after or all)</source>
        <translation>unknown part %1 (before, after or all)</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>%1: cannot be read</source>
        <translation>%1: cannot be read</translation>
    </message>
    <message>
        <source>%1 statements run, %2 failed</source>
        <translation>%1 statements run, %2 failed</translation>
    </message>
    <message>
        <source>%1 has no table %2</source>
        <translation>%1 has no table %2</translation>
    </message>
    <message>
        <source>%1 is not a folder (several files are written; --one-file for one)</source>
        <translation>%1 is not a folder (several files are written; --one-file for one)</translation>
    </message>
    <message>
        <source>%1: no rows, nothing written</source>
        <translation>%1: no rows, nothing written</translation>
    </message>
    <message>
        <source> -&gt; no</source>
        <translation> -&gt; no</translation>
    </message>
    <message>
        <source>usage: velmor-cli dump DB -o FOLDER</source>
        <translation>usage: velmor-cli dump DB -o FOLDER</translation>
    </message>
    <message>
        <source>%1: cannot create the folder</source>
        <translation>%1: cannot create the folder</translation>
    </message>
    <message>
        <source>dump writes Firebird databases only</source>
        <translation>dump writes Firebird databases only</translation>
    </message>
    <message>
        <source>%1: the definition is MODULE/TABLE, as BEOVEZ names it</source>
        <translation>%1: the definition is MODULE/TABLE, as BEOVEZ names it</translation>
    </message>
    <message>
        <source>; the import stopped early and %1 was left as it was (%2 rows undone)</source>
        <translation>; the import stopped early and %1 was left as it was (%2 rows undone)</translation>
    </message>
    <message>
        <source>; nothing was copied into the table (%1 rows held back)</source>
        <translation>; nothing was copied into the table (%1 rows held back)</translation>
    </message>
    <message>
        <source>%1 rows inserted, %2 updated, %3 refused%4</source>
        <translation>%1 rows inserted, %2 updated, %3 refused%4</translation>
    </message>
    <message>
        <source>%1: %2 statements, %3 failed</source>
        <translation>%1: %2 statements, %3 failed</translation>
    </message>
    <message>
        <source>exit codes: 0 done; 1 the job ran and something in it failed or differed (a bad
statement, a refused value, rows that failed, differences); 2 bad command line;
3 a database could not be reached, or a file could not be read or written
</source>
        <translation>exit codes: 0 done; 1 the job ran and something in it failed or differed (a bad
statement, a refused value, rows that failed, differences); 2 bad command line;
3 a database could not be reached, or a file could not be read or written
</translation>
    </message>
    <message>
        <source>Writes the script that brings the tables of SECOND up to MAIN (Firebird), parents
first; --all takes every table of MAIN. It inserts and updates rows; --exact also
deletes rows only in SECOND, writes values that became NULL and turns SECOND&apos;s
triggers off while its rows go in. What differs is summed up on stderr.
Exit 0 when the tables are equal, 1 when anything differs.</source>
        <translation>Writes the script that brings the tables of SECOND up to MAIN (Firebird), parents
first; --all takes every table of MAIN. It inserts and updates rows; --exact also
deletes rows only in SECOND, writes values that became NULL and turns SECOND&apos;s
triggers off while its rows go in. What differs is summed up on stderr.
Exit 0 when the tables are equal, 1 when anything differs.</translation>
    </message>
    <message>
        <source>Copies the rows of the tables (all without TABLE) from SOURCE into TARGET
(Firebird), parents first, the target&apos;s triggers inactive meanwhile; the log on
stderr. --create-tables makes missing tables with what they need (domains,
sequences, keys, then foreign keys, indexes and triggers after the rows);
--generators moves the sequences&apos; values. Exit 1 when a row failed, a table was
skipped or the run could not go on (the log says what is committed).</source>
        <translation>Copies the rows of the tables (all without TABLE) from SOURCE into TARGET
(Firebird), parents first, the target&apos;s triggers inactive meanwhile; the log on
stderr. --create-tables makes missing tables with what they need (domains,
sequences, keys, then foreign keys, indexes and triggers after the rows);
--generators moves the sequences&apos; values. Exit 1 when a row failed, a table was
skipped or the run could not go on (the log says what is committed).</translation>
    </message>
    <message>
        <source>Writes the rows of the statement to FILE; its extension decides the format:
.xlsx, .xlsm, .xls, .dbf, .db, .txt or .sql. What each format writes:
</source>
        <translation>Writes the rows of the statement to FILE; its extension decides the format:
.xlsx, .xlsm, .xls, .dbf, .db, .txt or .sql. What each format writes:
</translation>
    </message>
</context>
</TS>
