// velmor-cli: the program's jobs that need no window, for cron and CI.
#include "cli/clierror.h"
#include "cli/commands.h"
#include "cli/consoleio.h"
#include "common/buildversion.h"
#include "common/interaction.h"
#include "common/langoption.h"
#include "common/textfile.h"
#include "engine/configfiles.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "framework/tdm.h"
#include "output/exportstream.h"
#include "schema/td.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <functional>
#include <map>

namespace {

// One entry of the command table. programHelp prints the synopsis, a command's own --help prints
// synopsis and summary, and dispatch checks the parsed options against the options list before it
// calls run, whose result becomes the program's exit code.
struct CommandDef {
    QString synopsis;
    QString summary;
    // Written without dashes, exactly as dispatch registers them with the parser. A name listed
    // here but not registered there is still refused, because the parser does not know it.
    QStringList options; // names of the options the command takes, besides the common ones
    std::function<int(const CommandContext&)> run;
};

// The table is built on the first call and kept for the rest of the run, so references and
// iterators into it stay valid. translate() runs during that build, which fixes the summaries in
// the language in force at that moment; main therefore chooses the language before dispatch can
// make the first call.
const std::map<QString, CommandDef>& commands() {
    // The key is the word typed after the program name and is compared exactly. std::map keeps the
    // entries sorted by it, so the order in which they are written here does not matter.
    static const std::map<QString, CommandDef> table = {
        {QStringLiteral("aliases"),
         {QStringLiteral("aliases"),
          QCoreApplication::translate("velmor-cli", "Lists the configured aliases and their drivers."),
          {},
          runAliases}},
        {QStringLiteral("sql"),
         {QStringLiteral("sql DB \"STATEMENT\" [--format text|csv|tsv]"),
          QCoreApplication::translate("velmor-cli", "Runs one statement; a result set goes to stdout."),
          {QStringLiteral("format")},
          runSql}},
        {QStringLiteral("run"),
         {QStringLiteral("run DB SCRIPT... [--keep-name] [--bail]"),
          QCoreApplication::translate(
              "velmor-cli",
              "Runs script files statement by statement as isql (or the mysql client) runs them: the\n"
              "script's COMMIT, ROLLBACK and SAVEPOINT are kept, SELECTs are read to their end.\n"
              "A failing statement is printed after 'failed:' with the database's message on stderr\n"
              "and goes to SCRIPT_BAD.TXT; one whose outcome a lost connection left unknown after\n"
              "'unknown:'. The script is renamed ..._done_<time>.sql when it ran to its end (not with\n"
              "--keep-name). --bail stops at the first failed statement. Ctrl+C stops the run before\n"
              "its next statement, rolls back the script's open transaction and prints the summary.\n"
              "Exit 0 done, 1 a statement failed or the run was stopped, 3 a file could not be read\n"
              "or the database reached."),
          {QStringLiteral("keep-name"), QStringLiteral("bail")},
          runScripts}},
        {QStringLiteral("structure"),
         {QStringLiteral("structure DB [--part before|after|all] [-o FILE]"),
          QCoreApplication::translate(
              "velmor-cli", "Writes the database's structure script (to stdout without -o). --part before\n"
                            "writes what a restore needs before the rows (no foreign keys, indexes or\n"
                            "triggers), --part after the rest; all (the default) writes the whole."),
          {QStringLiteral("o"), QStringLiteral("part")},
          runStructure}},
        {QStringLiteral("dump"),
         {QStringLiteral("dump DB -o FOLDER"),
          QCoreApplication::translate(
              "velmor-cli",
              "Writes a Firebird database as scripts that rebuild it in an empty database:\n"
              "1_before.sql (structure before the data), 2_data.sql (the rows of every table),\n"
              "3_after.sql (foreign keys, indexes, triggers, sequence values, rights, comments).\n"
              "Run them in that order, e.g. velmor-cli run NEWDB 1_before.sql 2_data.sql 3_after.sql."),
          {QStringLiteral("o")},
          runDump}},
        {QStringLiteral("check"),
         {QStringLiteral("check DB FILE [--update] [-o FILE]"),
          QCoreApplication::translate(
              "velmor-cli", "Compares the database with a structure script and prints the statements that\n"
                            "would bring it up to the script. Exit 0 when nothing differs, 1 when it does.\n"
                            "--update runs them: exit 0 when all ran, 1 when one failed."),
          {QStringLiteral("update"), QStringLiteral("o")},
          runCheck}},
        {QStringLiteral("data"),
         {QStringLiteral("data DB TABLE... [-o FOLDER | --one-file -o FILE] [--with-delete]"),
          QCoreApplication::translate(
              "velmor-cli",
              "Writes INSERT scripts of tables: TABLE.sql each in FOLDER (default: the current\n"
              "folder), or all into one FILE."),
          {QStringLiteral("o"), QStringLiteral("one-file"), QStringLiteral("with-delete")},
          runData}},
        {QStringLiteral("compare"),
         {QStringLiteral("compare MAIN SECOND (TABLE... | --all) [--exact] [-o FILE]"),
          QCoreApplication::translate(
              "velmor-cli",
              "Writes the script that brings the tables of SECOND up to MAIN (Firebird), parents\n"
              "first; --all takes every table of MAIN. It inserts and updates rows; --exact also\n"
              "deletes rows only in SECOND, writes values that became NULL and turns SECOND's\n"
              "triggers off while its rows go in. What differs is summed up on stderr.\n"
              "Exit 0 when the tables are equal, 1 when anything differs."),
          {QStringLiteral("o"), QStringLiteral("exact"), QStringLiteral("all")},
          runCompare}},
        {QStringLiteral("clone"),
         {QStringLiteral("clone SOURCE TARGET [TABLE...] [--create-tables] [--create-fields] [--generators]"),
          QCoreApplication::translate(
              "velmor-cli",
              "Copies the rows of the tables (all without TABLE) from SOURCE into TARGET\n"
              "(Firebird), parents first, the target's triggers inactive meanwhile; the log on\n"
              "stderr. --create-tables makes missing tables with what they need (domains,\n"
              "sequences, keys, then foreign keys, indexes and triggers after the rows);\n"
              "--generators moves the sequences' values. Exit 1 when a row failed, a table was\n"
              "skipped or the run could not go on (the log says what is committed)."),
          {QStringLiteral("create-tables"), QStringLiteral("create-fields"), QStringLiteral("generators")},
          runClone}},
        {QStringLiteral("export"),
         {QStringLiteral("export DB \"SELECT ...\" -o FILE"),
          QCoreApplication::translate(
              "velmor-cli", "Writes the rows of the statement to FILE; its extension decides the format:\n"
                            ".xlsx, .xlsm, .xls, .dbf, .db, .txt or .sql. What each format writes:\n") +
              exportRules(),
          {QStringLiteral("o")},
          runExport}},
        {QStringLiteral("import"),
         {QStringLiteral("import DB MODULE/TABLE FILE [--sheet N|NAME] [--temp-table] [-o FILE]"),
          QCoreApplication::translate(
              "velmor-cli",
              "Imports a worksheet (.xlsx or .xls) into TABLE by the definitions BEOVEZ holds for\n"
              "MODULE and TABLE. Processed rows go to stdout (or FILE), refused rows to stderr.\n"
              "--temp-table copies the rows into the table only when no row was refused.\n"
              "Exit 0 when every row was imported, 1 when rows were refused or the import stopped."),
          {QStringLiteral("sheet"), QStringLiteral("temp-table"), QStringLiteral("o")},
          runImport}},
    };
    return table;
}

// Joins the introduction, one synopsis line per command, the common options and the exit codes.
// The summaries are left to 'COMMAND --help', which keeps this text short.
QString programHelp() {
    QString text = QCoreApplication::translate(
        "velmor-cli",
        "usage: velmor-cli COMMAND [OPTIONS] ARGS...\n\n"
        "DB is an alias name, a Firebird database file, or a Firebird server path (host:path,\n"
        "host/port:path). Passwords come from the alias, the VELMOR_PASSWORD environment variable,\n"
        "--password-file, or the ib_default_password setting; never from the command line.\n\n"
        "commands:\n");
    // Runs in key order, so aliases is followed by check, clone and compare, whatever the order in
    // the table.
    for (const auto& [name, def] : commands())
        text += QStringLiteral("  %1\n").arg(def.synopsis);
    // Apart from --lang, which main takes out of the arguments, and --help, which dispatch answers
    // early, these names must agree with the list of common options that dispatch accepts for
    // every command.
    text += QCoreApplication::translate("velmor-cli", "\ncommon options: --user NAME, --password-file FILE, "
                                                      "--quiet, --verbose, --lang hu|en, --help (-h)\n") +
            exitCodeHelp() +
            QCoreApplication::translate(
                "velmor-cli", "'velmor-cli COMMAND --help' describes one command; 'velmor-cli --version' "
                              "prints the\nversion.\n");
    return text;
}

// The length passed to fwrite is that of the UTF-8 bytes, not of the QString: an accented letter
// is one QChar but two bytes, so the character count would cut the text short.
void printOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

// Answers the program-wide switches, finds the command, parses and checks its options, fills a
// CommandContext and runs the command. Usage errors are thrown as CliError, so that main prints
// them and sets the exit code in one place.
int dispatch(const QStringList& args) {
    // args holds the program name at index 0, so a size of 1 means that no command was given. The
    // size is tested first because at(1) needs a second element.
    if (args.size() < 2 || args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h")) {
        printOut(programHelp());
        // The same help text counts as success when it was asked for and as a usage error when the
        // command is missing, so a cron job that lost its arguments does not look successful.
        return args.size() < 2 ? ExitUsage : ExitOk;
    }
    // Recognised only in the place of the command. After a command name, --version goes to the
    // parser, which has no such option and reports an error.
    if (args.at(1) == QLatin1String("--version")) {
        printOut(QStringLiteral("velmor-cli %1\n").arg(QLatin1String(buildVersion())));
        return ExitOk;
    }
    // The command has to come first and in lower case: both 'SQL' and '--quiet sql' end in the
    // unknown command error, the second one naming --quiet.
    const auto it = commands().find(args.at(1));
    if (it == commands().end())
        throw CliError(ExitUsage, QCoreApplication::translate(
                                      "velmor-cli", "unknown command %1 ('velmor-cli --help' lists them)")
                                      .arg(args.at(1)));
    const CommandDef& def = it->second;

    QCommandLineParser parser;
    // Makes a word after a single dash one option name: -quiet means --quiet instead of the
    // separate letters q, u, i, e and t.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Registered as an ordinary option, so parse() merely records it and the code below decides
    // what to print and return.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption quiet(QStringLiteral("quiet"));
    const QCommandLineOption verbose(QStringLiteral("verbose"));
    // The third argument, the value name, is what makes an option take a value. Options built
    // without one are plain switches.
    const QCommandLineOption user(QStringLiteral("user"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption passwordFile(QStringLiteral("password-file"), QString(), QStringLiteral("FILE"));
    // Shared by all commands that write somewhere. What the value means is up to the command: dump
    // takes a folder, structure a file, and data either one, depending on --one-file.
    const QCommandLineOption output(QStringLiteral("o"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("FORMAT"));
    const QCommandLineOption update(QStringLiteral("update"));
    const QCommandLineOption oneFile(QStringLiteral("one-file"));
    const QCommandLineOption withDelete(QStringLiteral("with-delete"));
    const QCommandLineOption keepName(QStringLiteral("keep-name"));
    const QCommandLineOption bail(QStringLiteral("bail"));
    const QCommandLineOption createTables(QStringLiteral("create-tables"));
    const QCommandLineOption createFields(QStringLiteral("create-fields"));
    const QCommandLineOption exact(QStringLiteral("exact"));
    const QCommandLineOption all(QStringLiteral("all"));
    const QCommandLineOption sheet(QStringLiteral("sheet"), QString(), QStringLiteral("N"));
    const QCommandLineOption tempTable(QStringLiteral("temp-table"));
    const QCommandLineOption part(QStringLiteral("part"), QString(), QStringLiteral("PART"));
    // Every command's options are registered, whichever command runs. That way an option that
    // belongs to another command gets the precise 'takes no option' message further down, and only
    // unknown names fail in parse().
    parser.addOptions({help, quiet, verbose, user, passwordFile, output, format, update, oneFile, withDelete,
                       keepName, bail, createTables, createFields, exact, all, sheet, tempTable, part});
    const QCommandLineOption generators(QStringLiteral("generators"));
    parser.addOption(generators);
    QStringList commandArgs = args;
    // The command name would otherwise become the first positional argument. Index 0 has to stay,
    // because parse() skips the first element as the program name: 'velmor-cli sql DB STATEMENT'
    // leaves DB and STATEMENT as positionals.
    commandArgs.removeAt(1);
    // Fails on an unregistered option or on a missing value, with the parser's own text as the
    // message. parse() neither prints nor exits by itself, which leaves both to main.
    if (!parser.parse(commandArgs))
        throw CliError(ExitUsage, parser.errorText());
    // Comes before the option checks and before the session loads its configuration, so the help
    // of a command also appears next to options that the command would refuse.
    if (parser.isSet(help)) {
        printOut(QCoreApplication::translate("velmor-cli", "usage: velmor-cli %1\n\n%2\n\n%3")
                     .arg(def.synopsis, def.summary, exitCodeHelp()));
        return ExitOk;
    }
    // optionNames() holds just the options found on the command line. With 'run DB a.sql --format
    // csv' the parser accepts format, but run does not list it, so the error reads 'run takes no
    // option --format'. A one-letter name is shown with a single dash, as in -o.
    for (const QString& name : parser.optionNames()) {
        static const QStringList common = {QStringLiteral("quiet"), QStringLiteral("verbose"),
                                           QStringLiteral("user"), QStringLiteral("password-file")};
        if (!common.contains(name) && !def.options.contains(name))
            throw CliError(
                ExitUsage,
                QCoreApplication::translate("velmor-cli", "%1 takes no option %2%3")
                    .arg(args.at(1), name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name));
    }
    // Without this check the choice of verbosity below would let --quiet win without a word.
    if (parser.isSet(quiet) && parser.isSet(verbose))
        throw CliError(ExitUsage,
                       QCoreApplication::translate("velmor-cli", "--quiet and --verbose exclude each other"));

    // Options that the command does not take were refused above, so their fields here are false or
    // empty, and a command need not check for them.
    CommandContext c;
    // The number and form of the positional arguments are not checked here; they reach the command
    // as typed.
    c.positional = parser.positionalArguments();
    // value() gives an empty string for an option that was not given, so from here on a missing -o
    // and an empty one look the same. The same goes for format, sheet, part, user and
    // password-file.
    c.output = parser.value(output);
    c.format = parser.value(format);
    c.update = parser.isSet(update);
    c.oneFile = parser.isSet(oneFile);
    c.withDelete = parser.isSet(withDelete);
    c.keepName = parser.isSet(keepName);
    c.bail = parser.isSet(bail);
    c.createTables = parser.isSet(createTables);
    c.createFields = parser.isSet(createFields);
    c.exact = parser.isSet(exact);
    c.all = parser.isSet(all);
    c.generators = parser.isSet(generators);
    // Stays text, since the option accepts a sheet's number as well as its name.
    c.sheet = parser.value(sheet);
    c.tempTable = parser.isSet(tempTable);
    c.part = parser.value(part);
    c.verbosity = parser.isSet(quiet)     ? Verbosity::Quiet
                  : parser.isSet(verbose) ? Verbosity::Verbose
                                          : Verbosity::Normal;
    c.database.user = parser.value(user);
    c.database.passwordFile = parser.value(passwordFile);

    ConsoleInteraction interaction(c.verbosity);
    setInteraction(&interaction);
    // A problem in the configuration is a warning and does not stop the command. This is also
    // where problems of the settings file come out, as main reads that file earlier without
    // reporting any.
    for (const auto& p : Session::instance().loadConfiguration())
        printErr(QCoreApplication::translate("velmor-cli", "warning: ") + p.describe());
    // Has to follow loadConfiguration, which supplies the setting, and come before the command
    // starts.
    setDefaultTextEncoding(Session::instance().settings().textEncoding);
    // The command's return value is passed on unchanged; whatever it throws goes up to main's
    // handlers.
    const int code = def.run(c);
    setInteraction(nullptr);
    return code;
}

} // namespace

// Sets up the application and the language, runs dispatch, turns exceptions into a message and an
// exit code, and closes the session's connections at the end.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Set before the settings path is asked for, because Qt builds per-application paths from this
    // name. It differs from 'velmor-cli', the prefix of messages and the translation context.
    QCoreApplication::setApplicationName(QStringLiteral("velmor"));
    // The program's data modules: the working connection and the catalogue queries live there.
    Td d;
    Tdm dm;
    int code = ExitOk;
    // The list is modifiable because --lang has to be gone before dispatch sees it: the parser
    // there has no such option, and at index 1 it would be taken for the command.
    QStringList args = app.arguments();
    const QString languageChoice = language::takeOption(args);
    // A separate early read, needed just for the language, which must be known before the first
    // text is translated. The command works with the settings that the session loads in dispatch.
    Settings settings;
    settings.load(ConfigPaths::settingsFile()); // its problems are reported with the command
    // The result is kept and tested inside the try block, so that a bad --lang value is reported
    // like any other usage error.
    const bool languageKnown = language::chooseForRun(languageChoice, settings.language);
    try {
        if (!languageKnown)
            throw CliError(ExitUsage, QCoreApplication::translate("velmor-cli", "--lang takes hu or en"));
        code = dispatch(args);
    } catch (const CliError& e) {
        // A CliError brings its own exit code, so its handler comes first. The two handlers below
        // have to derive the code from the exception.
        printErr(QStringLiteral("velmor-cli: ") + e.message());
        code = e.exitCode();
    } catch (const AppError& e) {
        printErr(QStringLiteral("velmor-cli: ") + e.message());
        // current_exception() refers to the exception as it was thrown, not just to the base class
        // named in the catch, so exitCodeOf can tell the types apart. It has to be called inside
        // the handler, as it is empty outside.
        code = exitCodeOf(std::current_exception());
    } catch (const std::exception& e) {
        // what() is a narrow string, read here in the system's encoding, whereas message() above
        // joins the QString directly.
        printErr(QStringLiteral("velmor-cli: ") + QString::fromLocal8Bit(e.what()));
        code = exitCodeOf(std::current_exception());
    }
    // Reached after success and after each error handled above, while the data modules d and dm
    // still exist, as they are destroyed when main returns.
    Session::instance().closeAll();
    return code;
}
