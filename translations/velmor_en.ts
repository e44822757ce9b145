<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
        <source>Writes the script that brings the tables of SECOND up to MAIN (Firebird).
Exit 0 when the tables are alike, 1 when the script holds statements.</source>
        <translation>Writes the script that brings the tables of SECOND up to MAIN (Firebird).
Exit 0 when the tables are alike, 1 when the script holds statements.</translation>
    </message>
    <message>
        <source>Copies the rows of the tables (all without TABLE) from SOURCE into TARGET
(Firebird), the log on stderr. Exit 1 when a row failed or a table was skipped.</source>
        <translation>Copies the rows of the tables (all without TABLE) from SOURCE into TARGET
(Firebird), the log on stderr. Exit 1 when a row failed or a table was skipped.</translation>
    </message>
    <message>
        <source>Writes the rows of the statement to FILE; its extension decides the format:
.xlsx, .xls, .dbf, .db, .txt or .sql.</source>
        <translation>Writes the rows of the statement to FILE; its extension decides the format:
.xlsx, .xls, .dbf, .db, .txt or .sql.</translation>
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
</context>
</TS>
