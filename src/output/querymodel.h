#pragma once

#include <QAbstractTableModel>
#include <vector>

class Field;
class Query;

// The result grid's view of a query: rows and columns straight from the query's store, so a
// result of a million rows costs the grid nothing until rows are painted.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(QObject* parent = nullptr);

    // Shows the query (or nothing); call again after the query was reopened.
    void setQuery(Query* query);
    // Shows fields over a table held elsewhere (a file table); the fields must outlive the model's use.
    void setFields(const std::vector<const Field*>& fields, qsizetype rows);
    Query* query() const { return m_query; }
    // Rows the query has read since the model last looked (a result still being fetched).
    void rowsArrived();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const Field* fieldAt(int column) const; // nullptr when the source is gone
    Query* m_query = nullptr;
    std::vector<const Field*> m_fields;
    int m_rows = 0;
    int m_columns = 0;
};
