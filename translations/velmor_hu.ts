<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hu_HU">
<context>
    <name>Builder</name>
    <message>
        <source>    (nincs)</source>
        <translation>    (nincs)</translation>
    </message>
    <message>
        <source>=   (egyenlő)</source>
        <translation>=   (egyenlő)</translation>
    </message>
    <message>
        <source>&lt;&gt;  (nem egyenlő)</source>
        <translation>&lt;&gt;  (nem egyenlő)</translation>
    </message>
    <message>
        <source>&lt;   (kisebb)</source>
        <translation>&lt;   (kisebb)</translation>
    </message>
    <message>
        <source>&lt;=  (kisebb, vagy egyenlő)</source>
        <translation>&lt;=  (kisebb, vagy egyenlő)</translation>
    </message>
    <message>
        <source>&gt;   (nagyobb)</source>
        <translation>&gt;   (nagyobb)</translation>
    </message>
    <message>
        <source>&gt;=  (nagyobb, vagy egyenlő)</source>
        <translation>&gt;=  (nagyobb, vagy egyenlő)</translation>
    </message>
    <message>
        <source>()  (tól - ig)</source>
        <translation>()  (tól - ig)</translation>
    </message>
    <message>
        <source>x%  (szöveg kezdete egyezik)</source>
        <translation>x%  (szöveg kezdete egyezik)</translation>
    </message>
    <message>
        <source>%x% (szöveget tartalmaz)</source>
        <translation>%x% (szöveget tartalmaz)</translation>
    </message>
    <message>
        <source>%x  (szöveg vége egyezik)</source>
        <translation>%x  (szöveg vége egyezik)</translation>
    </message>
    <message>
        <source>NULL (nincs értéke)</source>
        <translation>NULL (nincs értéke)</translation>
    </message>
    <message>
        <source>NOT NULL (van értéke)</source>
        <translation>NOT NULL (van értéke)</translation>
    </message>
    <message>
        <source>Unselect all fields</source>
        <translation>Minden mező kijelölésének törlése</translation>
    </message>
    <message>
        <source>Feltétel elfogadása</source>
        <translation>Feltétel elfogadása</translation>
    </message>
    <message>
        <source>Feltétel törlése</source>
        <translation>Feltétel törlése</translation>
    </message>
    <message>
        <source>Functions</source>
        <translation>Függvények</translation>
    </message>
    <message>
        <source>Logical operators</source>
        <translation>Logikai műveletek</translation>
    </message>
    <message>
        <source>Condition</source>
        <translation>Feltétel</translation>
    </message>
    <message>
        <source>Value(s)</source>
        <translation>Érték(ek)</translation>
    </message>
    <message>
        <source>fields</source>
        <translation>mezők</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Mind</translation>
    </message>
    <message>
        <source>Select all fields</source>
        <translation>Minden mező kijelölése</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Egyik sem</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Indítás</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hozzáad</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Mégse</translation>
    </message>
</context>
<context>
    <name>Common</name>
    <message>
        <source>böngész</source>
        <translation>böngész</translation>
    </message>
    <message>
        <source>új tétel</source>
        <translation>új tétel</translation>
    </message>
    <message>
        <source>módosítás</source>
        <translation>módosítás</translation>
    </message>
    <message>
        <source>változtatás</source>
        <translation>változtatás</translation>
    </message>
    <message>
        <source>megnéz</source>
        <translation>megnéz</translation>
    </message>
    <message>
        <source>&amp;Vissza (nem választ ki)</source>
        <translation>&amp;Vissza (nem választ ki)</translation>
    </message>
    <message>
        <source>Marad a régi dátum</source>
        <translation>Marad a régi dátum</translation>
    </message>
    <message>
        <source>&amp;OK (kiválaszt)</source>
        <translation>&amp;OK (kiválaszt)</translation>
    </message>
    <message>
        <source>Kiválasztjuk a dátumot</source>
        <translation>Kiválasztjuk a dátumot</translation>
    </message>
    <message>
        <source>Előző év</source>
        <translation>Előző év</translation>
    </message>
    <message>
        <source>Következő év</source>
        <translation>Következő év</translation>
    </message>
    <message>
        <source>   Kérem, döntsön!</source>
        <translation>   Kérem, döntsön!</translation>
    </message>
    <message>
        <source>   Figyelmeztetés</source>
        <translation>   Figyelmeztetés</translation>
    </message>
    <message>
        <source>   Hiba történt</source>
        <translation>   Hiba történt</translation>
    </message>
    <message>
        <source>   Párbeszéd ablak</source>
        <translation>   Párbeszéd ablak</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>Minden fájl (*)</translation>
    </message>
    <message>
        <source>Database: %1</source>
        <translation>Adatbázis: %1</translation>
    </message>
    <message>
        <source>User Name:</source>
        <translation>Felhasználónév:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Jelszó:</translation>
    </message>
</context>
<context>
    <name>Exec</name>
    <message>
        <source>Egyéb matematikai, memória vagy Win32 hiba.</source>
        <translation>Egyéb matematikai, memória vagy Win32 hiba.</translation>
    </message>
    <message>
        <source>Egyéb adatbázis hiba.</source>
        <translation>Egyéb adatbázis hiba.</translation>
    </message>
    <message>
        <source>Variant hiba.</source>
        <translation>Variant hiba.</translation>
    </message>
    <message>
        <source>Ismeretlen hiba történt.</source>
        <translation>Ismeretlen hiba történt.</translation>
    </message>
    <message>
        <source>Hiányzó objektum.</source>
        <translation>Hiányzó objektum.</translation>
    </message>
    <message>
        <source>Katasztrofális hiba.</source>
        <translation>Katasztrofális hiba.</translation>
    </message>
    <message>
        <source>Kulcs hiba.</source>
        <translation>Kulcs hiba.</translation>
    </message>
    <message>
        <source>Rossz, vagy hiányzó adat.</source>
        <translation>Rossz, vagy hiányzó adat.</translation>
    </message>
    <message>
        <source>Adat nincs a törzsben.</source>
        <translation>Adat nincs a törzsben.</translation>
    </message>
    <message>
        <source>Ismeretlen adatbázis.</source>
        <translation>Ismeretlen adatbázis.</translation>
    </message>
    <message>
        <source>Általános SQL hiba.</source>
        <translation>Általános SQL hiba.</translation>
    </message>
    <message>
        <source>Hibás kifejezés.</source>
        <translation>Hibás kifejezés.</translation>
    </message>
    <message>
        <source>Nincs ilyen tábla.</source>
        <translation>Nincs ilyen tábla.</translation>
    </message>
    <message>
        <source>Nincs ilyen mező.</source>
        <translation>Nincs ilyen mező.</translation>
    </message>
    <message>
        <source>Számítási hiba vagy túlcsordulás.</source>
        <translation>Számítási hiba vagy túlcsordulás.</translation>
    </message>
    <message>
        <source>Konverziós hiba.</source>
        <translation>Konverziós hiba.</translation>
    </message>
    <message>
        <source>Tiltott null érték</source>
        <translation>Tiltott null érték</translation>
    </message>
    <message>
        <source>Dupla kulcs</source>
        <translation>Dupla kulcs</translation>
    </message>
    <message>
        <source>Nincs ilyen file.</source>
        <translation>Nincs ilyen file.</translation>
    </message>
    <message>
        <source>SQL hiba</source>
        <translation>SQL hiba</translation>
    </message>
    <message>
        <source>Egyéb hiba.</source>
        <translation>Egyéb hiba.</translation>
    </message>
    <message>
        <source>*** Hibás utasítás (</source>
        <translation>*** Hibás utasítás (</translation>
    </message>
    <message>
        <source>Konvertálási hiba. [</source>
        <translation>Konvertálási hiba. [</translation>
    </message>
    <message>
        <source>*** Fájlhiba (</source>
        <translation>*** Fájlhiba (</translation>
    </message>
    <message>
        <source>A hibafájl nem írható. [</source>
        <translation>A hibafájl nem írható. [</translation>
    </message>
    <message>
        <source> : Hibás SQL utasítás:</source>
        <translation> : Hibás SQL utasítás:</translation>
    </message>
    <message>
        <source>Cannot rename %1 to %2</source>
        <translation>A(z) %1 nem nevezhető át erre: %2</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>ismeretlen hiba</translation>
    </message>
</context>
<context>
    <name>Framework</name>
    <message>
        <source>Önnek nincs joga az alábbi táblát megtekinteni:
</source>
        <translation>Önnek nincs joga az alábbi táblát megtekinteni:
</translation>
    </message>
    <message>
        <source>A kód nincs a szótárban.</source>
        <translation>A kód nincs a szótárban.</translation>
    </message>
    <message>
        <source>Előbb fejezze be az új felvitelt.</source>
        <translation>Előbb fejezze be az új felvitelt.</translation>
    </message>
    <message>
        <source>Választás szótárból</source>
        <translation>Választás szótárból</translation>
    </message>
    <message>
        <source>További információk</source>
        <translation>További információk</translation>
    </message>
    <message>
        <source>Kép</source>
        <translation>Kép</translation>
    </message>
    <message>
        <source>Kép megjelenítése</source>
        <translation>Kép megjelenítése</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Szövegfájl szerkesztése</source>
        <translation>Szövegfájl szerkesztése</translation>
    </message>
    <message>
        <source>Nap</source>
        <translation>Nap</translation>
    </message>
    <message>
        <source>Név?</source>
        <translation>Név?</translation>
    </message>
    <message>
        <source>Karton</source>
        <translation>Karton</translation>
    </message>
    <message>
        <source>Forgalmi karton</source>
        <translation>Forgalmi karton</translation>
    </message>
    <message>
        <source>Ügyfél</source>
        <translation>Ügyfél</translation>
    </message>
    <message>
        <source>Ügyfél kiválasztása</source>
        <translation>Ügyfél kiválasztása</translation>
    </message>
    <message>
        <source>Megadható értékek: </source>
        <translation>Megadható értékek: </translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>Memo</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; not found</source>
        <translation>A(z) &apos;%1&apos; mező nem található</translation>
    </message>
    <message>
        <source>Feltételek szerinti szűrés :</source>
        <translation>Feltételek szerinti szűrés :</translation>
    </message>
    <message>
        <source>Mező név</source>
        <translation>Mező név</translation>
    </message>
    <message>
        <source>Kell?</source>
        <translation>Kell?</translation>
    </message>
    <message>
        <source>és/vagy</source>
        <translation>és/vagy</translation>
    </message>
    <message>
        <source>Feltétel</source>
        <translation>Feltétel</translation>
    </message>
    <message>
        <source>Lekrérdezés indítása itt</source>
        <translation>Lekrérdezés indítása itt</translation>
    </message>
    <message>
        <source>Új lekérdezés</source>
        <translation>Új lekérdezés</translation>
    </message>
    <message>
        <source>Feltételek és kiválasztások törlése</source>
        <translation>Feltételek és kiválasztások törlése</translation>
    </message>
    <message>
        <source>Nyomtatási kép</source>
        <translation>Nyomtatási kép</translation>
    </message>
    <message>
        <source>Tárolás táblába</source>
        <translation>Tárolás táblába</translation>
    </message>
    <message>
        <source>&amp;Feltétel megadása</source>
        <translation>&amp;Feltétel megadása</translation>
    </message>
    <message>
        <source>Feltétel &amp;törlése</source>
        <translation>Feltétel &amp;törlése</translation>
    </message>
    <message>
        <source>Minden feltétel törlés</source>
        <translation>Minden feltétel törlés</translation>
    </message>
    <message>
        <source>&amp;Befejez</source>
        <translation>&amp;Befejez</translation>
    </message>
    <message>
        <source>&amp;Vissza (nincs feltétel)</source>
        <translation>&amp;Vissza (nincs feltétel)</translation>
    </message>
    <message>
        <source>Érték</source>
        <translation>Érték</translation>
    </message>
    <message>
        <source>(-tól)</source>
        <translation>(-tól)</translation>
    </message>
    <message>
        <source>Érték 2 (-ig)</source>
        <translation>Érték 2 (-ig)</translation>
    </message>
    <message>
        <source>Különböző értékek</source>
        <translation>Különböző értékek</translation>
    </message>
    <message>
        <source>F&amp;eltétel elfogadása</source>
        <translation>F&amp;eltétel elfogadása</translation>
    </message>
    <message>
        <source>Mé&amp;gsem</source>
        <translation>Mé&amp;gsem</translation>
    </message>
    <message>
        <source>A lista címsora:</source>
        <translation>A lista címsora:</translation>
    </message>
    <message>
        <source>SQL utasitás - csak halandók irjanak bele!</source>
        <translation>SQL utasitás - csak halandók irjanak bele!</translation>
    </message>
    <message>
        <source>A lekérdezés eredménytáblája</source>
        <translation>A lekérdezés eredménytáblája</translation>
    </message>
    <message>
        <source>Nincs mit nyomtatni.</source>
        <translation>Nincs mit nyomtatni.</translation>
    </message>
    <message>
        <source>Nincs mit tárolni</source>
        <translation>Nincs mit tárolni</translation>
    </message>
    <message>
        <source>Megadott feltétel:
</source>
        <translation>Megadott feltétel:
</translation>
    </message>
    <message>
        <source> * Nincs megadva feltétel *</source>
        <translation> * Nincs megadva feltétel *</translation>
    </message>
    <message>
        <source>
Kiválasztott mezők:
</source>
        <translation>
Kiválasztott mezők:
</translation>
    </message>
    <message>
        <source> * Nincs kiválasztva mező *</source>
        <translation> * Nincs kiválasztva mező *</translation>
    </message>
    <message>
        <source>Az első %1 különböző érték</source>
        <translation>Az első %1 különböző érték</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid value for the field %2</source>
        <translation>A(z) &apos;%1&apos; nem érvényes érték a(z) %2 mezőben</translation>
    </message>
    <message>
        <source>Nem sikerült az új adat felvitel.</source>
        <translation>Nem sikerült az új adat felvitel.</translation>
    </message>
    <message>
        <source>Javítsa a hibás adatokat!</source>
        <translation>Javítsa a hibás adatokat!</translation>
    </message>
    <message>
        <source>A tétel már nincs meg: valaki törölte vagy átírta a kulcsát.</source>
        <translation>A tétel már nincs meg: valaki törölte vagy átírta a kulcsát.</translation>
    </message>
    <message>
        <source>Nincs ilyen tábla:</source>
        <translation>Nincs ilyen tábla:</translation>
    </message>
    <message>
        <source>Törzs karbantartás</source>
        <translation>Törzs karbantartás</translation>
    </message>
    <message>
        <source> * Tábla neve: </source>
        <translation> * Tábla neve: </translation>
    </message>
    <message>
        <source>Első tétel</source>
        <translation>Első tétel</translation>
    </message>
    <message>
        <source>Előző tétel</source>
        <translation>Előző tétel</translation>
    </message>
    <message>
        <source>Következő tétel</source>
        <translation>Következő tétel</translation>
    </message>
    <message>
        <source>Utolsó tétel</source>
        <translation>Utolsó tétel</translation>
    </message>
    <message>
        <source>Új tétel</source>
        <translation>Új tétel</translation>
    </message>
    <message>
        <source>Törlés</source>
        <translation>Törlés</translation>
    </message>
    <message>
        <source>Módosítás</source>
        <translation>Módosítás</translation>
    </message>
    <message>
        <source>Aktuálisból újat</source>
        <translation>Aktuálisból újat</translation>
    </message>
    <message>
        <source>Mégsem</source>
        <translation>Mégsem</translation>
    </message>
    <message>
        <source>Kiválaszt</source>
        <translation>Kiválaszt</translation>
    </message>
    <message>
        <source>Navigációs és törzs kezelő gombsor</source>
        <translation>Navigációs és törzs kezelő gombsor</translation>
    </message>
    <message>
        <source>Sorrend:</source>
        <translation>Sorrend:</translation>
    </message>
    <message>
        <source>Sorrend beállitása</source>
        <translation>Sorrend beállitása</translation>
    </message>
    <message>
        <source>Keresni:</source>
        <translation>Keresni:</translation>
    </message>
    <message>
        <source>Keresés</source>
        <translation>Keresés</translation>
    </message>
    <message>
        <source>+ Enter</source>
        <translation>+ Enter</translation>
    </message>
    <message>
        <source>Csak aktív</source>
        <translation>Csak aktív</translation>
    </message>
    <message>
        <source>Csak az aktív tételeket látjuk</source>
        <translation>Csak az aktív tételeket látjuk</translation>
    </message>
    <message>
        <source>Csak olvasható</source>
        <translation>Csak olvasható</translation>
    </message>
    <message>
        <source>Navigáció</source>
        <translation>Navigáció</translation>
    </message>
    <message>
        <source>Frissít</source>
        <translation>Frissít</translation>
    </message>
    <message>
        <source>Adatkezelés</source>
        <translation>Adatkezelés</translation>
    </message>
    <message>
        <source>Uj tétel</source>
        <translation>Uj tétel</translation>
    </message>
    <message>
        <source>OK, tárolás</source>
        <translation>OK, tárolás</translation>
    </message>
    <message>
        <source>Nem tároljuk mégsem</source>
        <translation>Nem tároljuk mégsem</translation>
    </message>
    <message>
        <source>Lista</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>&amp;Teljes lista</source>
        <translation>&amp;Teljes lista</translation>
    </message>
    <message>
        <source>Teljes lista &amp;táblázatba</source>
        <translation>Teljes lista &amp;táblázatba</translation>
    </message>
    <message>
        <source>Saját öszeállítású lista</source>
        <translation>Saját öszeállítású lista</translation>
    </message>
    <message>
        <source>Beállítások</source>
        <translation>Beállítások</translation>
    </message>
    <message>
        <source>Keresés Enter lenyomása után</source>
        <translation>Keresés Enter lenyomása után</translation>
    </message>
    <message>
        <source>Vissza</source>
        <translation>Vissza</translation>
    </message>
    <message>
        <source> tétel</source>
        <translation> tétel</translation>
    </message>
    <message>
        <source> (szűrt, csak aktív)</source>
        <translation> (szűrt, csak aktív)</translation>
    </message>
    <message>
        <source> (szűrt)</source>
        <translation> (szűrt)</translation>
    </message>
    <message>
        <source> (csak aktív)</source>
        <translation> (csak aktív)</translation>
    </message>
    <message>
        <source>Adatbevitel közben van. Tárolja le, vagy dobja el!</source>
        <translation>Adatbevitel közben van. Tárolja le, vagy dobja el!</translation>
    </message>
    <message>
        <source>Adatbevitel közben van. Biztosan bezárja az ablakot?</source>
        <translation>Adatbevitel közben van. Biztosan bezárja az ablakot?</translation>
    </message>
    <message>
        <source>Igen, mentéssel</source>
        <translation>Igen, mentéssel</translation>
    </message>
    <message>
        <source>Igen, mentés nélkül</source>
        <translation>Igen, mentés nélkül</translation>
    </message>
    <message>
        <source>Kitöltendő mezőt üresen hagyott : </source>
        <translation>Kitöltendő mezőt üresen hagyott : </translation>
    </message>
    <message>
        <source>Már van ilyen kódú tétel.
</source>
        <translation>Már van ilyen kódú tétel.
</translation>
    </message>
    <message>
        <source>Nem tárolható az alábbi hiba miatt:
</source>
        <translation>Nem tárolható az alábbi hiba miatt:
</translation>
    </message>
    <message>
        <source>Nem törölhet elsődleges kulcs nélküli táblából</source>
        <translation>Nem törölhet elsődleges kulcs nélküli táblából</translation>
    </message>
    <message>
        <source>Biztosan törli az aktuális tételt?</source>
        <translation>Biztosan törli az aktuális tételt?</translation>
    </message>
    <message>
        <source>Csak lekérdezés (SELECT) futtatható.</source>
        <translation>Csak lekérdezés (SELECT) futtatható.</translation>
    </message>
    <message>
        <source>=    egyenlő</source>
        <translation>=    egyenlő</translation>
    </message>
    <message>
        <source>&gt;    nagyobb</source>
        <translation>&gt;    nagyobb</translation>
    </message>
    <message>
        <source>&gt;=  nagyobb, vagy egyenlő</source>
        <translation>&gt;=  nagyobb, vagy egyenlő</translation>
    </message>
    <message>
        <source>&lt;    kisebb</source>
        <translation>&lt;    kisebb</translation>
    </message>
    <message>
        <source>&lt;=  kisebb, vagy egyenlő</source>
        <translation>&lt;=  kisebb, vagy egyenlő</translation>
    </message>
    <message>
        <source>&lt;&gt;  nem egyenlő</source>
        <translation>&lt;&gt;  nem egyenlő</translation>
    </message>
    <message>
        <source>%t% szöveget tartalmaz bárhol</source>
        <translation>%t% szöveget tartalmaz bárhol</translation>
    </message>
    <message>
        <source>%t   szöveg vége</source>
        <translation>%t   szöveg vége</translation>
    </message>
    <message>
        <source>t%   szöveg kezdete</source>
        <translation>t%   szöveg kezdete</translation>
    </message>
    <message>
        <source>[]    tól - ig</source>
        <translation>[]    tól - ig</translation>
    </message>
    <message>
        <source>null érték nélkül</source>
        <translation>null érték nélkül</translation>
    </message>
    <message>
        <source>A módosítás egynél több sort érintett volna, ezért nem történt meg.
A tábla sorai nem különböztethetők meg egymástól.</source>
        <translation>A módosítás egynél több sort érintett volna, ezért nem történt meg.
A tábla sorai nem különböztethetők meg egymástól.</translation>
    </message>
    <message>
        <source>Nem sikerült a módosítás.
Valaki törölte a tételt, vagy átírta a kulcsot vagy egyéb hiba történt.
Mindenképpen tárolni akarja a módosításait?</source>
        <translation>Nem sikerült a módosítás.
Valaki törölte a tételt, vagy átírta a kulcsot vagy egyéb hiba történt.
Mindenképpen tárolni akarja a módosításait?</translation>
    </message>
    <message>
        <source>A törlés egynél több sort érintett volna, ezért nem történt meg.
A tábla sorai nem különböztethetők meg egymástól.</source>
        <translation>A törlés egynél több sort érintett volna, ezért nem történt meg.
A tábla sorai nem különböztethetők meg egymástól.</translation>
    </message>
</context>
<context>
    <name>Import</name>
    <message>
        <source>A beolvasás megtörtént</source>
        <translation>A beolvasás megtörtént</translation>
    </message>
    <message>
        <source>Beolvasás:</source>
        <translation>Beolvasás:</translation>
    </message>
    <message>
        <source>Adja meg a beolvasandó fájl nevét! </source>
        <translation>Adja meg a beolvasandó fájl nevét! </translation>
    </message>
    <message>
        <source>A megadott file nem létezik! </source>
        <translation>A megadott file nem létezik! </translation>
    </message>
    <message>
        <source>Az SQL tábla </source>
        <translation>Az SQL tábla </translation>
    </message>
    <message>
        <source> nem létezik, vagy hibás a kulcsmezők megadása </source>
        <translation> nem létezik, vagy hibás a kulcsmezők megadása </translation>
    </message>
    <message>
        <source>Hiányzó adatok a beolvasás vezérlőben: </source>
        <translation>Hiányzó adatok a beolvasás vezérlőben: </translation>
    </message>
    <message>
        <source>Nincs ilyen munkalap a fájlban: </source>
        <translation>Nincs ilyen munkalap a fájlban: </translation>
    </message>
    <message>
        <source>Szerkezeti hiba :</source>
        <translation>Szerkezeti hiba :</translation>
    </message>
    <message>
        <source> oszlop elvárt fejléce :</source>
        <translation> oszlop elvárt fejléce :</translation>
    </message>
    <message>
        <source>, helyette  </source>
        <translation>, helyette  </translation>
    </message>
    <message>
        <source> van</source>
        <translation> van</translation>
    </message>
    <message>
        <source>A beolvasandó fájl szerkezete nem felel meg a definícióknak</source>
        <translation>A beolvasandó fájl szerkezete nem felel meg a definícióknak</translation>
    </message>
    <message>
        <source>Átmeneti tábla készítési hiba: </source>
        <translation>Átmeneti tábla készítési hiba: </translation>
    </message>
    <message>
        <source> üres;</source>
        <translation> üres;</translation>
    </message>
    <message>
        <source> nincs a törzsben;</source>
        <translation> nincs a törzsben;</translation>
    </message>
    <message>
        <source> hibás érték;</source>
        <translation> hibás érték;</translation>
    </message>
    <message>
        <source> ismétlődő kulcs, már a </source>
        <translation> ismétlődő kulcs, már a </translation>
    </message>
    <message>
        <source>. sorban szerepelt;</source>
        <translation>. sorban szerepelt;</translation>
    </message>
    <message>
        <source>Beolvasási definíció (modul / tábla):</source>
        <translation>Beolvasási definíció (modul / tábla):</translation>
    </message>
    <message>
        <source>Excel file név:</source>
        <translation>Excel file név:</translation>
    </message>
    <message>
        <source>Lap (sheet) sorszáma:</source>
        <translation>Lap (sheet) sorszáma:</translation>
    </message>
    <message>
        <source>vagy megnevezése:</source>
        <translation>vagy megnevezése:</translation>
    </message>
    <message>
        <source>a céltábla szerkezete</source>
        <translation>a céltábla szerkezete</translation>
    </message>
    <message>
        <source>Átmeneti tábla mintája:</source>
        <translation>Átmeneti tábla mintája:</translation>
    </message>
    <message>
        <source>ideiglenes mappa</source>
        <translation>ideiglenes mappa</translation>
    </message>
    <message>
        <source>Listák mappája:</source>
        <translation>Listák mappája:</translation>
    </message>
    <message>
        <source>Ebben az adatbázisban nincs BEOVEZ tábla: nincs mit beolvasni.</source>
        <translation>Ebben az adatbázisban nincs BEOVEZ tábla: nincs mit beolvasni.</translation>
    </message>
    <message>
        <source>A BEOVEZ tábla üres: nincs beolvasási definíció.</source>
        <translation>A BEOVEZ tábla üres: nincs beolvasási definíció.</translation>
    </message>
    <message>
        <source>Excel beolvasás</source>
        <translation>Excel beolvasás</translation>
    </message>
    <message>
        <source>Excel file tárolás</source>
        <translation>Excel file tárolás</translation>
    </message>
    <message>
        <source>Hibalista</source>
        <translation>Hibalista</translation>
    </message>
    <message>
        <source>Feldolgozott tételek</source>
        <translation>Feldolgozott tételek</translation>
    </message>
    <message>
        <source>Beolvasási hibalista</source>
        <translation>Beolvasási hibalista</translation>
    </message>
    <message>
        <source>A tábla változatlan maradt: a hiba előtt feldolgozott %1 sor nem került be.</source>
        <translation>A tábla változatlan maradt: a hiba előtt feldolgozott %1 sor nem került be.</translation>
    </message>
    <message>
        <source>Tallóz</source>
        <translation>Tallóz</translation>
    </message>
    <message>
        <source>Átmeneti táblán keresztül</source>
        <translation>Átmeneti táblán keresztül</translation>
    </message>
    <message>
        <source>Tovább</source>
        <translation>Tovább</translation>
    </message>
    <message>
        <source>Mégse</source>
        <translation>Mégse</translation>
    </message>
    <message>
        <source>Nyomtatási kép</source>
        <translation>Nyomtatási kép</translation>
    </message>
    <message>
        <source>Megtekintés Excelben</source>
        <translation>Megtekintés Excelben</translation>
    </message>
    <message>
        <source> Excel file név</source>
        <translation> Excel file név</translation>
    </message>
    <message>
        <source> Excel tábla  lap (sheet) sorszáma:</source>
        <translation> Excel tábla  lap (sheet) sorszáma:</translation>
    </message>
    <message>
        <source>vagy megnevezése</source>
        <translation>vagy megnevezése</translation>
    </message>
    <message>
        <source> SQL tábla neve:</source>
        <translation> SQL tábla neve:</translation>
    </message>
    <message>
        <source>Indul</source>
        <translation>Indul</translation>
    </message>
    <message>
        <source>Vissza</source>
        <translation>Vissza</translation>
    </message>
</context>
<context>
    <name>Output</name>
    <message>
        <source>Adjon meg egy érvényes fájlnevet</source>
        <translation>Adjon meg egy érvényes fájlnevet</translation>
    </message>
    <message>
        <source>: a lekérdezés nem nyitható (can not open query)</source>
        <translation>: a lekérdezés nem nyitható (can not open query)</translation>
    </message>
    <message>
        <source>A fájl: </source>
        <translation>A fájl: </translation>
    </message>
    <message>
        <source>Nincs adat, amit tárolni lehetne.</source>
        <translation>Nincs adat, amit tárolni lehetne.</translation>
    </message>
    <message>
        <source>Eredmény mentése más táblába</source>
        <translation>Eredmény mentése más táblába</translation>
    </message>
    <message>
        <source>The printer could not be started.</source>
        <translation>A nyomtatót nem sikerült elindítani.</translation>
    </message>
    <message>
        <source>Letárol táblába</source>
        <translation>Letárol táblába</translation>
    </message>
    <message>
        <source>Letárol szövegfájlba</source>
        <translation>Letárol szövegfájlba</translation>
    </message>
    <message>
        <source>Nyomtatás beállítás</source>
        <translation>Nyomtatás beállítás</translation>
    </message>
    <message>
        <source>Betű beállítás</source>
        <translation>Betű beállítás</translation>
    </message>
    <message>
        <source>Nincs nyomtató. Menti a listát PDF fájlba?</source>
        <translation>Nincs nyomtató. Menti a listát PDF fájlba?</translation>
    </message>
    <message>
        <source>Lista mentése PDF-be</source>
        <translation>Lista mentése PDF-be</translation>
    </message>
    <message>
        <source>Tárolás szövegfájlba</source>
        <translation>Tárolás szövegfájlba</translation>
    </message>
    <message>
        <source>Szöveges állomány |*.RTF</source>
        <translation>Szöveges állomány |*.RTF</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Mentés</source>
        <translation>Mentés</translation>
    </message>
    <message>
        <source>Mentés másként</source>
        <translation>Mentés másként</translation>
    </message>
    <message>
        <source>Újratöltés</source>
        <translation>Újratöltés</translation>
    </message>
    <message>
        <source>Nyomtatás</source>
        <translation>Nyomtatás</translation>
    </message>
    <message>
        <source>Képernyőre</source>
        <translation>Képernyőre</translation>
    </message>
    <message>
        <source>Nyomtatóra</source>
        <translation>Nyomtatóra</translation>
    </message>
    <message>
        <source>Vissza</source>
        <translation>Vissza</translation>
    </message>
    <message>
        <source>Cannot write the text: there is no file name.</source>
        <translation>A szöveg nem menthető: nincs fájlnév.</translation>
    </message>
    <message>
        <source>A szöveget mentettük</source>
        <translation>A szöveget mentettük</translation>
    </message>
    <message>
        <source>Szöveg file|*.TXT</source>
        <translation>Szöveg file|*.TXT</translation>
    </message>
    <message>
        <source>A szöveget mentettük </source>
        <translation>A szöveget mentettük </translation>
    </message>
    <message>
        <source> néven</source>
        <translation> néven</translation>
    </message>
    <message>
        <source>Menti a változtatásokat?</source>
        <translation>Menti a változtatásokat?</translation>
    </message>
    <message>
        <source>Mentés és kilépés</source>
        <translation>Mentés és kilépés</translation>
    </message>
    <message>
        <source>Kilépés mentés nélkül</source>
        <translation>Kilépés mentés nélkül</translation>
    </message>
    <message>
        <source>Szerkesztés folytatása</source>
        <translation>Szerkesztés folytatása</translation>
    </message>
    <message>
        <source>elkészült: </source>
        <translation>elkészült: </translation>
    </message>
    <message>
        <source>Kívánja megnyitni?</source>
        <translation>Kívánja megnyitni?</translation>
    </message>
    <message>
        <source>Excel tábla (XLS)|*.XLS|Excel tábla (XLSX) 2007-től|*.XLSX|dBaseIII tábla (DBF; TIMESTAMP, TIME szövegként: éééé-hh-nn óó:pp:mm.ffff)|*.DBF|Szövegfájl (TXT; fejléc, TAB-bal elválasztva)|*.TXT|Paradox (DB)|*.DB|SQL script (SQL)|*.SQL|Excel tábla makrobarát (XLSM)|*.XLSM</source>
        <translation>Excel tábla (XLS)|*.XLS|Excel tábla (XLSX) 2007-től|*.XLSX|dBaseIII tábla (DBF; TIMESTAMP, TIME szövegként: éééé-hh-nn óó:pp:mm.ffff)|*.DBF|Szövegfájl (TXT; fejléc, TAB-bal elválasztva)|*.TXT|Paradox (DB)|*.DB|SQL script (SQL)|*.SQL|Excel tábla makrobarát (XLSM)|*.XLSM</translation>
    </message>
    <message>
        <source>A közvetlenül megnyitott dBase tábla sorai nem exportálhatók innen. Nyissa meg a tábla mappáját STANDARD aliasként, és futtasson rá egy SELECT-et: annak eredménye minden formában menthető.</source>
        <translation>A közvetlenül megnyitott dBase tábla sorai nem exportálhatók innen. Nyissa meg a tábla mappáját STANDARD aliasként, és futtasson rá egy SELECT-et: annak eredménye minden formában menthető.</translation>
    </message>
    <message>
        <source>A parancs ablak nem üres. Lecseréli a szövegét az INSERT utasításokra?</source>
        <translation>A parancs ablak nem üres. Lecseréli a szövegét az INSERT utasításokra?</translation>
    </message>
</context>
<context>
    <name>QtInteraction</name>
    <message>
        <source>Database Login</source>
        <translation>Bejelentkezés az adatbázisba</translation>
    </message>
</context>
<context>
    <name>Schema</name>
    <message>
        <source>QparamOpen hiba, paraméter tömbök eltérő méretűek, Query=</source>
        <translation>QparamOpen hiba, paraméter tömbök eltérő méretűek, Query=</translation>
    </message>
    <message>
        <source>Definíciós file: %1 nem található</source>
        <translation>Definíciós file: %1 nem található</translation>
    </message>
</context>
<context>
    <name>ScriptRunner</name>
    <message>
        <source> beolvasva :</source>
        <translation> beolvasva :</translation>
    </message>
    <message>
        <source> db végrehajtva,</source>
        <translation> db végrehajtva,</translation>
    </message>
    <message>
        <source>Nem volt hibás utasítás</source>
        <translation>Nem volt hibás utasítás</translation>
    </message>
    <message>
        <source> db hibás utasítás, letárolva a </source>
        <translation> db hibás utasítás, letárolva a </translation>
    </message>
    <message>
        <source>_BAD.TXT fájlba.</source>
        <translation>_BAD.TXT fájlba.</translation>
    </message>
    <message>
        <source> db utasítás kimenetele ismeretlen (megszakadt a kapcsolat), megjegyzésként letárolva a </source>
        <translation> db utasítás kimenetele ismeretlen (megszakadt a kapcsolat), megjegyzésként letárolva a </translation>
    </message>
    <message>
        <source> db kliensbeállítás (nem lett elküldve).</source>
        <translation> db kliensbeállítás (nem lett elküldve).</translation>
    </message>
    <message>
        <source> db szkriptben nem támogatott parancs kihagyva.</source>
        <translation> db szkriptben nem támogatott parancs kihagyva.</translation>
    </message>
    <message>
        <source>Tranzakciók: %1 utasítás véglegesítve (commit), %2 visszavonva (rollback).</source>
        <translation>Tranzakciók: %1 utasítás véglegesítve (commit), %2 visszavonva (rollback).</translation>
    </message>
    <message>
        <source>A záró commit nem sikerült: </source>
        <translation>A záró commit nem sikerült: </translation>
    </message>
    <message>
        <source>Az első hibás utasításnál megállt (--bail)</source>
        <translation>Az első hibás utasításnál megállt (--bail)</translation>
    </message>
    <message>
        <source>Leállítva (Halt)</source>
        <translation>Leállítva (Halt)</translation>
    </message>
    <message>
        <source>: a %1. sortól a szkript többi része nem futott le, a szkript nem lett átnevezve.</source>
        <translation>: a %1. sortól a szkript többi része nem futott le, a szkript nem lett átnevezve.</translation>
    </message>
    <message>
        <source>A szkript nem lett átnevezve: </source>
        <translation>A szkript nem lett átnevezve: </translation>
    </message>
</context>
<context>
    <name>TImportStartfm</name>
    <message>
        <source>Táblázat beolvasása (Excel import)</source>
        <translation>Táblázat beolvasása (Excel import)</translation>
    </message>
</context>
<context>
    <name>TRtfViewfm</name>
    <message>
        <source>Lista megtekintése</source>
        <translation>Lista megtekintése</translation>
    </message>
</context>
<context>
    <name>TTextEditfm</name>
    <message>
        <source>Szöveges fájl szerkesztése</source>
        <translation>Szöveges fájl szerkesztése</translation>
    </message>
</context>
<context>
    <name>TTorzsfm</name>
    <message>
        <source>Törzs kezelő </source>
        <translation>Törzs kezelő </translation>
    </message>
</context>
<context>
    <name>TXLSprocfm</name>
    <message>
        <source>Táblázat betöltése</source>
        <translation>Táblázat betöltése</translation>
    </message>
</context>
<context>
    <name>TgetdatumFm</name>
    <message>
        <source>Dátum kiválasztása</source>
        <translation>Dátum kiválasztása</translation>
    </message>
</context>
<context>
    <name>Ttorzsmazsolafm</name>
    <message>
        <source>Törzslista</source>
        <translation>Törzslista</translation>
    </message>
</context>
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
    <message>
        <source>Velmor - Manage databases by SQL</source>
        <translation>Velmor - Adatbázisok kezelése SQL-lel</translation>
    </message>
    <message>
        <source>BDE Databases</source>
        <translation>BDE Databases</translation>
    </message>
    <message>
        <source>Tables</source>
        <translation>Táblák</translation>
    </message>
    <message>
        <source>&amp;Clear</source>
        <translation>&amp;Törlés</translation>
    </message>
    <message>
        <source>Clear command area</source>
        <translation>A parancsterület törlése</translation>
    </message>
    <message>
        <source>&amp;Build</source>
        <translation>Ö&amp;sszeállít</translation>
    </message>
    <message>
        <source>&amp;Exec</source>
        <translation>&amp;Futtat</translation>
    </message>
    <message>
        <source>Open / Execute SQL</source>
        <translation>SQL megnyitása / futtatása</translation>
    </message>
    <message>
        <source>&amp;Halt</source>
        <translation>&amp;Leállít</translation>
    </message>
    <message>
        <source>Halt</source>
        <translation>Leállítás</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>&amp;Megnyit</translation>
    </message>
    <message>
        <source>Open SQL file</source>
        <translation>SQL fájl megnyitása</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>Me&amp;ntés</translation>
    </message>
    <message>
        <source>Save SQL file</source>
        <translation>SQL fájl mentése</translation>
    </message>
    <message>
        <source>&amp;Prev.</source>
        <translation>&amp;Előző</translation>
    </message>
    <message>
        <source>Previous SQL from history</source>
        <translation>Előző SQL az előzményekből</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <translation>&amp;Következő</translation>
    </message>
    <message>
        <source>Next SQL from history</source>
        <translation>Következő SQL az előzményekből</translation>
    </message>
    <message>
        <source>&amp;Font</source>
        <translation>&amp;Betű</translation>
    </message>
    <message>
        <source>Open &amp;&amp; Exec</source>
        <translation>Megnyit &amp;&amp; futtat</translation>
    </message>
    <message>
        <source>Exec &amp;All</source>
        <translation>Mind f&amp;uttat</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Parancs</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Lekérdezés</translation>
    </message>
    <message>
        <source>Insert</source>
        <translation>Beszúrás</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Módosítás</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Törlés</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Beállítások</translation>
    </message>
    <message>
        <source>Save database</source>
        <translation>Adatbázis mentése</translation>
    </message>
    <message>
        <source>Open database</source>
        <translation>Adatbázis megnyitása</translation>
    </message>
    <message>
        <source>Clear SQL text before edit a new command</source>
        <translation>Új parancs előtt az SQL szöveg törlése</translation>
    </message>
    <message>
        <source>Use qualified names (Table.Field)</source>
        <translation>Minősített nevek (Tábla.Mező)</translation>
    </message>
    <message>
        <source>History (Executed and error)</source>
        <translation>Előzmények (végrehajtott és hibás)</translation>
    </message>
    <message>
        <source>Step by step</source>
        <translation>Lépésenként</translation>
    </message>
    <message>
        <source>Stop after error and show a message</source>
        <translation>Hiba után megállás és üzenet</translation>
    </message>
    <message>
        <source>Abort after error</source>
        <translation>Hiba után a futás megszakítása</translation>
    </message>
    <message>
        <source>Automatically save error to file </source>
        <translation>A hiba automatikus mentése fájlba </translation>
    </message>
    <message>
        <source>Automatically save command history</source>
        <translation>A parancselőzmények automatikus mentése</translation>
    </message>
    <message>
        <source>Report just the wrong SQL line(s)</source>
        <translation>Csak a hibás SQL sor(ok) jelentése</translation>
    </message>
    <message>
        <source>Report unaffected commands as error</source>
        <translation>Sort nem érintő parancsok jelentése hibaként</translation>
    </message>
    <message>
        <source>No TMP_ tables</source>
        <translation>TMP_ táblák nélkül</translation>
    </message>
    <message>
        <source>Enable /* */</source>
        <translation>/* */ engedélyezése</translation>
    </message>
    <message>
        <source>Clear command before</source>
        <translation>Előtte a parancs törlése</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Törlés</translation>
    </message>
    <message>
        <source>Clear history</source>
        <translation>Előzmények törlése</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Mentés</translation>
    </message>
    <message>
        <source>Save history</source>
        <translation>Előzmények mentése</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Parancsok</translation>
    </message>
    <message>
        <source>Actual:</source>
        <translation>Aktuális:</translation>
    </message>
    <message>
        <source>Total:</source>
        <translation>Összes:</translation>
    </message>
    <message>
        <source>Done:</source>
        <translation>Kész:</translation>
    </message>
    <message>
        <source>Error:</source>
        <translation>Hiba:</translation>
    </message>
    <message>
        <source>Rows affected:</source>
        <translation>Érintett sorok:</translation>
    </message>
    <message>
        <source>Executed</source>
        <translation>Végrehajtva</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Hiba</translation>
    </message>
    <message>
        <source>Memó</source>
        <translation>Memó</translation>
    </message>
    <message>
        <source>DB Info</source>
        <translation>Adatbázis adatai</translation>
    </message>
    <message>
        <source>Table Info</source>
        <translation>Tábla adatai</translation>
    </message>
    <message>
        <source>DB Structure</source>
        <translation>Adatbázis szerkezete</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Előnézet</translation>
    </message>
    <message>
        <source>List (Preview) table</source>
        <translation>A tábla listázása (előnézet)</translation>
    </message>
    <message>
        <source>Save as a table</source>
        <translation>Mentés táblaként</translation>
    </message>
    <message>
        <source>to XLS</source>
        <translation>XLS-be</translation>
    </message>
    <message>
        <source>Save by Excel</source>
        <translation>Mentés táblázatkezelővel</translation>
    </message>
    <message>
        <source>First record</source>
        <translation>Első rekord</translation>
    </message>
    <message>
        <source>Prior record</source>
        <translation>Előző rekord</translation>
    </message>
    <message>
        <source>Next record</source>
        <translation>Következő rekord</translation>
    </message>
    <message>
        <source>Last record</source>
        <translation>Utolsó rekord</translation>
    </message>
    <message>
        <source>Locate:</source>
        <translation>Keresés:</translation>
    </message>
    <message>
        <source>Insert Into:</source>
        <translation>Beszúrás ide:</translation>
    </message>
    <message>
        <source>&amp;Database</source>
        <translation>&amp;Adatbázis</translation>
    </message>
    <message>
        <source>Open an INTERBASE file</source>
        <translation>INTERBASE fájl megnyitása</translation>
    </message>
    <message>
        <source>Open an Interbase file anywhere</source>
        <translation>Interbase fájl megnyitása bárhol</translation>
    </message>
    <message>
        <source>Open a dBase file</source>
        <translation>dBase fájl megnyitása</translation>
    </message>
    <message>
        <source>Connect As</source>
        <translation>Kapcsolódás másként</translation>
    </message>
    <message>
        <source>Disconnnect</source>
        <translation>Kapcsolat bontása</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Frissítés</translation>
    </message>
    <message>
        <source>Save structure</source>
        <translation>Szerkezet mentése</translation>
    </message>
    <message>
        <source>Check Structure</source>
        <translation>Szerkezet ellenőrzése</translation>
    </message>
    <message>
        <source>Update structure</source>
        <translation>Szerkezet módosítása</translation>
    </message>
    <message>
        <source>Save all tables</source>
        <translation>Minden tábla mentése</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>Összehasonlítás</translation>
    </message>
    <message>
        <source>Clone</source>
        <translation>Klónozás</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Információ</translation>
    </message>
    <message>
        <source>S&amp;QL Command</source>
        <translation>S&amp;QL parancs</translation>
    </message>
    <message>
        <source>Clea&amp;r command</source>
        <translation>Parancs &amp;törlése</translation>
    </message>
    <message>
        <source>Build command</source>
        <translation>Parancs összeállítása</translation>
    </message>
    <message>
        <source>&amp;Execute SQL command</source>
        <translation>SQL parancs &amp;futtatása</translation>
    </message>
    <message>
        <source>Execute &amp;ALL SQL command (eg. Trigger)</source>
        <translation>&amp;Minden SQL parancs futtatása egyben (pl. trigger)</translation>
    </message>
    <message>
        <source>&amp;Previous command</source>
        <translation>&amp;Előző parancs</translation>
    </message>
    <message>
        <source>&amp;Next command</source>
        <translation>&amp;Következő parancs</translation>
    </message>
    <message>
        <source>&amp;Load from SQL file</source>
        <translation>Betöltés SQL fájl&amp;ból</translation>
    </message>
    <message>
        <source>Load from &amp;SQL file AND Execute</source>
        <translation>Betöltés &amp;SQL fájlból ÉS futtatás</translation>
    </message>
    <message>
        <source>&amp;Save to SQL file</source>
        <translation>&amp;Mentés SQL fájlba</translation>
    </message>
    <message>
        <source>Save to SQL file &amp;as</source>
        <translation>Mentés SQL fájlba m&amp;ásként</translation>
    </message>
    <message>
        <source>&amp;Clear history</source>
        <translation>Előzmények &amp;törlése</translation>
    </message>
    <message>
        <source>Save &amp;history</source>
        <translation>&amp;Előzmények mentése</translation>
    </message>
    <message>
        <source>Sa&amp;ve history as </source>
        <translation>Előzmények mentése má&amp;sként </translation>
    </message>
    <message>
        <source>&amp;Result</source>
        <translation>&amp;Eredmény</translation>
    </message>
    <message>
        <source>&amp;List (Preview)</source>
        <translation>&amp;Lista (előnézet)</translation>
    </message>
    <message>
        <source>Save as &amp;Table or SQL Text </source>
        <translation>Mentés &amp;táblaként vagy SQL szövegként </translation>
    </message>
    <message>
        <source>Save by E&amp;xcel</source>
        <translation>Mentés tá&amp;blázatkezelővel</translation>
    </message>
    <message>
        <source>Save to &amp;Command area</source>
        <translation>Mentés a &amp;parancsterületre</translation>
    </message>
    <message>
        <source>&amp;Browse</source>
        <translation>&amp;Böngészés</translation>
    </message>
    <message>
        <source>Browse all fields</source>
        <translation>Minden mező böngészése</translation>
    </message>
    <message>
        <source>Browse by &quot;VEZERLO&quot;</source>
        <translation>Böngészés a &quot;VEZERLO&quot; szerint</translation>
    </message>
    <message>
        <source>Táblázat beolvasása (Excel import)…</source>
        <translation>Táblázat beolvasása (Excel import)…</translation>
    </message>
    <message>
        <source>Adja meg a megnyitandó adattábla file nevét!</source>
        <translation>Adja meg a megnyitandó adattábla file nevét!</translation>
    </message>
    <message>
        <source>dBase files (*.DBF)|*.DBF</source>
        <translation>dBase fájlok (*.DBF)|*.DBF</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>ismeretlen hiba</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Várakozás</translation>
    </message>
    <message>
        <source>SQL files (*.sql)|*.SQL</source>
        <translation>SQL fájlok (*.sql)|*.SQL</translation>
    </message>
    <message>
        <source>Adja meg a megnyitandó SQL parancsfile nevét!</source>
        <translation>Adja meg a megnyitandó SQL parancsfile nevét!</translation>
    </message>
    <message>
        <source>Loading and Executing:</source>
        <translation>Betöltés és futtatás:</translation>
    </message>
    <message>
        <source>Adja meg az SQL parancsfile nevét!</source>
        <translation>Adja meg az SQL parancsfile nevét!</translation>
    </message>
    <message>
        <source>A parancs mentve a %1 file-ba</source>
        <translation>A parancs mentve a %1 file-ba</translation>
    </message>
    <message>
        <source>Adja meg az SQL file nevét!</source>
        <translation>Adja meg az SQL file nevét!</translation>
    </message>
    <message>
        <source>Adja meg a struktúra leíró SQL file nevét!</source>
        <translation>Adja meg a struktúra leíró SQL file nevét!</translation>
    </message>
    <message>
        <source>Indulhat a struktúra módosítás?</source>
        <translation>Indulhat a struktúra módosítás?</translation>
    </message>
    <message>
        <source>Running %1:%2</source>
        <translation>Fut: %1:%2</translation>
    </message>
    <message>
        <source>Open </source>
        <translation>Megnyitás </translation>
    </message>
    <message>
        <source>Unknown database: %1</source>
        <translation>Ismeretlen adatbázis: %1</translation>
    </message>
    <message>
        <source>Connection failed: </source>
        <translation>A kapcsolódás nem sikerült: </translation>
    </message>
    <message>
        <source>Could not connect to %1:
%2</source>
        <translation>Nem sikerült kapcsolódni ide: %1:
%2</translation>
    </message>
    <message>
        <source>Adja meg a megnyitandó Interbase database nevét!</source>
        <translation>Adja meg a megnyitandó Interbase database nevét!</translation>
    </message>
    <message>
        <source>Interbase database (*.GDB)|*.GDB</source>
        <translation>Interbase adatbázis (*.GDB)|*.GDB</translation>
    </message>
    <message>
        <source>Script file name</source>
        <translation>Szkriptfájl neve</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Mind kijelöl</translation>
    </message>
    <message>
        <source>Select none</source>
        <translation>Egyiket sem</translation>
    </message>
    <message>
        <source>Go</source>
        <translation>Indítás</translation>
    </message>
    <message>
        <source>Kérem adja meg a tárolás helyét!</source>
        <translation>Kérem adja meg a tárolás helyét!</translation>
    </message>
    <message>
        <source>
... (%1 more)</source>
        <translation>
... (még %1)</translation>
    </message>
    <message>
        <source>These files exist and will be replaced:
%1

Replace them?</source>
        <translation>Ezek a fájlok már léteznek, és felülíródnak:
%1

Felülírja őket?</translation>
    </message>
    <message>
        <source>stopped by an error</source>
        <translation>hiba miatt leállt</translation>
    </message>
    <message>
        <source>Alias name= </source>
        <translation>Álnév= </translation>
    </message>
    <message>
        <source>Driver name=</source>
        <translation>Meghajtó=</translation>
    </message>
    <message>
        <source>Database parameters:</source>
        <translation>Adatbázis paraméterei:</translation>
    </message>
    <message>
        <source>Connected: </source>
        <translation>Kapcsolódva: </translation>
    </message>
    <message>
        <source>1 file / all tables</source>
        <translation>1 fájl / minden tábla</translation>
    </message>
    <message>
        <source>1 file / table</source>
        <translation>1 fájl / tábla</translation>
    </message>
    <message>
        <source>ignore TMP* tables</source>
        <translation>TMP* táblák kihagyása</translation>
    </message>
    <message>
        <source>overwrite existing file(s)</source>
        <translation>meglévő fájl(ok) felülírása</translation>
    </message>
</context>
<context>
    <name>Validation</name>
    <message>
        <source>Hibás dátum.
</source>
        <translation>Hibás dátum.
</translation>
    </message>
    <message>
        <source>Kötelező kitölteni.</source>
        <translation>Kötelező kitölteni.</translation>
    </message>
    <message>
        <source>Nem lehet nulla.</source>
        <translation>Nem lehet nulla.</translation>
    </message>
    <message>
        <source>Nem jó szám.</source>
        <translation>Nem jó szám.</translation>
    </message>
    <message>
        <source>Hibás adóazonosító.</source>
        <translation>Hibás adóazonosító.</translation>
    </message>
    <message>
        <source>Hibás TAJszám.</source>
        <translation>Hibás TAJszám.</translation>
    </message>
    <message>
        <source>FIGYELEM!!! Az adószám és a születési dátum egymásnak ellentmondó adatot tartalmaz! Jó az adószám?</source>
        <translation>FIGYELEM!!! Az adószám és a születési dátum egymásnak ellentmondó adatot tartalmaz! Jó az adószám?</translation>
    </message>
    <message>
        <source>FIGYELEM!!! Az adószám és a születési dátum egymásnak ellentmondó adatot tartalmaz! Jó a dátum?</source>
        <translation>FIGYELEM!!! Az adószám és a születési dátum egymásnak ellentmondó adatot tartalmaz! Jó a dátum?</translation>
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
    <message>
        <source>cannot read the password file %1: %2</source>
        <translation>a jelszófájl (%1) nem olvasható: %2</translation>
    </message>
    <message>
        <source>%1: no such alias or database file</source>
        <translation>%1: nincs ilyen álnév vagy adatbázisfájl</translation>
    </message>
    <message>
        <source>cannot connect to %1: %2</source>
        <translation>nem sikerült kapcsolódni ide: %1: %2</translation>
    </message>
    <message>
        <source>usage: velmor-cli %1</source>
        <translation>használat: velmor-cli %1</translation>
    </message>
    <message>
        <source>%1: written in UTF-8, as %2 cannot hold all of its text</source>
        <translation>%1: UTF-8 kódolással készült, mert a(z) %2 kódlap nem tudja tárolni minden szövegét</translation>
    </message>
    <message>
        <source>unknown format %1 (text, csv or tsv)</source>
        <translation>ismeretlen formátum: %1 (text, csv vagy tsv)</translation>
    </message>
    <message>
        <source>%1 rows</source>
        <translation>%1 sor</translation>
    </message>
    <message>
        <source>Rows affected: %1</source>
        <translation>Érintett sorok: %1</translation>
    </message>
    <message>
        <source>  the connection was lost while it ran: it may have been stored</source>
        <translation>  futás közben megszakadt a kapcsolat: lehet, hogy tárolódott</translation>
    </message>
    <message>
        <source>%1 rows selected</source>
        <translation>%1 sor lekérdezve</translation>
    </message>
    <message>
        <source>%1 rows affected</source>
        <translation>%1 sor érintett</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1: nincs ilyen fájl</translation>
    </message>
    <message>
        <source>%1: not run</source>
        <translation>%1: nem futott le</translation>
    </message>
    <message>
        <source>unknown part %1 (before, after or all)</source>
        <translation>ismeretlen rész: %1 (before, after vagy all)</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Nem írható: %1: %2</translation>
    </message>
    <message>
        <source>%1: cannot be read</source>
        <translation>%1: nem olvasható</translation>
    </message>
    <message>
        <source>%1 statements run, %2 failed</source>
        <translation>%1 utasítás futott le, %2 hibás</translation>
    </message>
    <message>
        <source>%1 has no table %2</source>
        <translation>a(z) %1 adatbázisban nincs %2 tábla</translation>
    </message>
    <message>
        <source>%1 is not a folder (several files are written; --one-file for one)</source>
        <translation>a(z) %1 nem mappa (több fájl készül; egy fájlhoz: --one-file)</translation>
    </message>
    <message>
        <source>%1: no rows, nothing written</source>
        <translation>%1: nincs sor, nem készült fájl</translation>
    </message>
    <message>
        <source> -&gt; no</source>
        <translation> -&gt; nem</translation>
    </message>
    <message>
        <source>usage: velmor-cli dump DB -o FOLDER</source>
        <translation>használat: velmor-cli dump DB -o FOLDER</translation>
    </message>
    <message>
        <source>%1: cannot create the folder</source>
        <translation>%1: a mappa nem hozható létre</translation>
    </message>
    <message>
        <source>dump writes Firebird databases only</source>
        <translation>a dump csak Firebird adatbázist tud kiírni</translation>
    </message>
    <message>
        <source>%1: the definition is MODULE/TABLE, as BEOVEZ names it</source>
        <translation>%1: a definíció MODULE/TABLE alakú, ahogy a BEOVEZ nevezi</translation>
    </message>
    <message>
        <source>; the import stopped early and %1 was left as it was (%2 rows undone)</source>
        <translation>; a betöltés idő előtt leállt, a(z) %1 változatlan maradt (%2 sor visszavonva)</translation>
    </message>
    <message>
        <source>; nothing was copied into the table (%1 rows held back)</source>
        <translation>; semmi sem került a táblába (%1 sor visszatartva)</translation>
    </message>
    <message>
        <source>%1 rows inserted, %2 updated, %3 refused%4</source>
        <translation>%1 sor beszúrva, %2 módosítva, %3 elutasítva%4</translation>
    </message>
    <message>
        <source>%1: %2 statements, %3 failed</source>
        <translation>%1: %2 utasítás, %3 hibás</translation>
    </message>
    <message>
        <source>exit codes: 0 done; 1 the job ran and something in it failed or differed (a bad
statement, a refused value, rows that failed, differences); 2 bad command line;
3 a database could not be reached, or a file could not be read or written
</source>
        <translation>kilépési kódok: 0 kész; 1 a feladat lefutott, de valami hibás volt vagy eltért (hibás
utasítás, elutasított érték, hibás sorok, eltérések); 2 hibás parancssor;
3 az adatbázis nem érhető el, vagy egy fájl nem olvasható vagy írható
</translation>
    </message>
    <message>
        <source>Writes the script that brings the tables of SECOND up to MAIN (Firebird), parents
first; --all takes every table of MAIN. It inserts and updates rows; --exact also
deletes rows only in SECOND, writes values that became NULL and turns SECOND&apos;s
triggers off while its rows go in. What differs is summed up on stderr.
Exit 0 when the tables are equal, 1 when anything differs.</source>
        <translation>Kiírja azt a szkriptet, amely a SECOND tábláit a MAIN-hez igazítja (Firebird), a
hivatkozott táblákat előbb; --all a MAIN minden tábláját veszi. Sorokat szúr be és
módosít; --exact mellett a csak a SECOND-ban lévő sorokat törli, a NULL-lá vált
értékeket is kiírja, és a SECOND triggereit kikapcsolja, amíg a sorok bekerülnek.
Az eltéréseket a hibakimeneten összegzi.
Kilépési kód: 0, ha a táblák egyeznek, 1, ha bármi eltér.</translation>
    </message>
    <message>
        <source>Copies the rows of the tables (all without TABLE) from SOURCE into TARGET
(Firebird), parents first, the target&apos;s triggers inactive meanwhile; the log on
stderr. --create-tables makes missing tables with what they need (domains,
sequences, keys, then foreign keys, indexes and triggers after the rows);
--generators moves the sequences&apos; values. Exit 1 when a row failed, a table was
skipped or the run could not go on (the log says what is committed).</source>
        <translation>Átmásolja a táblák sorait (TABLE nélkül mindet) a SOURCE-ból a TARGET-be
(Firebird), a hivatkozott táblákat előbb, a cél triggereit közben kikapcsolva; a napló
a hibakimenetre kerül. --create-tables a hiányzó táblákat mindazzal létrehozza, ami
kell nekik (domainek, szekvenciák, kulcsok, majd a sorok után idegen kulcsok, indexek,
triggerek); --generators a szekvenciák értékét is átviszi. Kilépési kód 1, ha egy sor
hibás volt, egy tábla kimaradt vagy a futás nem folytatódhatott (a napló megmondja,
mi került véglegesítésre).</translation>
    </message>
    <message>
        <source>Writes the rows of the statement to FILE; its extension decides the format:
.xlsx, .xlsm, .xls, .dbf, .db, .txt or .sql. What each format writes:
</source>
        <translation>Az utasítás sorait a FILE-ba írja; a formátumot a kiterjesztése dönti el:
.xlsx, .xlsm, .xls, .dbf, .db, .txt vagy .sql. Az egyes formátumok szabályai:
</translation>
    </message>
</context>
</TS>
