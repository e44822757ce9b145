#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class CloneSink;

// What a clone makes in the target around the rows, from the source's own structure script: the
// part before the data (collations, domains, sequences, exceptions, the tables with their keys
// and checks, routines, views) and the part after it (foreign keys, indexes, triggers, rights,
// comments). Only what the target lacks is made: an object of that name already there is left
// as it is, and the statements that change an object (a key, a body, a late check) run only
// for objects this run made. The tables get no foreign keys and no triggers before their rows
// are in, so the rows go in as they are, in any order, and no trigger changes them.
class CloneStructure {
public:
    CloneStructure(const QString& sourceDb, const QString& targetDb, CloneSink& sink);

    // The part before the data for these tables (those the target lacks). False when a table
    // could not be made; every failed statement is logged with the engine's whole message.
    bool makeBefore(const QStringList& tables);
    // The part after the data for the tables makeBefore made; the sequences keep their values
    // (moveGeneratorValues moves them when the user asks).
    void makeAfter();

    QSet<QString> createdTables() const { return m_created.value(QStringLiteral("TABLE")); }

private:
    bool wanted(const QString& statement);
    bool run(const QStringList& lines);
    bool exists(const QString& kind, const QString& name);

    QString m_sourceDb;
    QString m_targetDb;
    CloneSink& m_sink;
    QStringList m_tables;
    bool m_targetWasEmpty = false;
    QHash<QString, QSet<QString>> m_created; // kind -> names this run made
    int m_run = 0, m_failed = 0, m_kept = 0;
};

// Sets every sequence of the target that the source has, and the identity columns of these
// tables, to the source's current values; logs each one moved and each one that could not be.
void moveGeneratorValues(const QStringList& tables, const QString& sourceDb, const QString& targetDb,
                         CloneSink& sink);

// The whole text of an engine error, its lines joined: the last lines name what failed.
QString wholeMessage(const std::exception& e);

// The kind and name a DDL statement is about: {"CREATE", "DOMAIN", "D_POS"} for "CREATE DOMAIN
// D_POS AS ..."; {"ALTER", "TABLE", "Кириллица"} for ALTER TABLE "Кириллица" ...; names as the
// catalogue holds them (quoted ones as written, others upper-cased). Empty for other statements.
QStringList ddlSubject(const QString& statement);
