#pragma once

#include "engine/connection.h"
#include "engine/query.h"

#include <QHash>
#include <QObject>
#include <memory>
#include <QString>

// The data module of the working connection "d_alap" and of the framework's shared state.
class Tdm : public QObject {
    Q_OBJECT
public:
    explicit Tdm(QObject* parent = nullptr);
    ~Tdm() override;
    static Tdm* instance();

    Connection d_alap;
    Query q_sql; // the script runner's query on the working connection

    QString workingEngineKind; // upper-cased driver name of "d_alap"
    QString workingDbName;     // database name handed over by EnsureConnected
    QString sessionUserName;
    QString sessionRights;

    // Runs after every successful connect of "d_alap".
    void AfterConnect();

    // The data module's catalogue query of that name ("q_IBtable" ...), created on first use.
    Query& query(const QString& name);

private:
    QHash<QString, std::shared_ptr<Query>> m_queries;
};
