/*
 * Serves a table view from one of two sources: a query, or a list of fields with a fixed row
 * count. setQuery and setFields each drop the other source and reset the model; fieldAt hides from
 * data and headerData which one is in use. Row and column counts are kept in the model and change
 * only between the begin and end calls, as Qt's views require. The model owns neither source, so a
 * query has to be replaced through setQuery before it is destroyed.
 */
#include "output/querymodel.h"

#include "engine/query.h"

QueryModel::QueryModel(QObject* parent) : QAbstractTableModel(parent) {}

void QueryModel::setFields(const std::vector<const Field*>& fields, qsizetype rows) {
    beginResetModel();
    m_query = nullptr;
    m_fields = fields;
    // Qt's models count rows in int, so a larger table is cut off at INT_MAX.
    m_rows = int(std::min<qsizetype>(rows, INT_MAX));
    m_columns = int(fields.size());
    endResetModel();
}

const Field* QueryModel::fieldAt(int column) const {
    if (m_query) {
        // Asked on every call, because the query may have been closed or reopened with fewer
        // columns since setQuery.
        if (!m_query->active() || column >= m_query->fieldCount())
            return nullptr;
        return m_query->field(column);
    }
    return column < int(m_fields.size()) ? m_fields[size_t(column)] : nullptr;
}

void QueryModel::setQuery(Query* query) {
    beginResetModel();
    m_fields.clear();
    m_query = query;
    const bool open = query && query->active();
    m_rows = open ? int(std::min<qsizetype>(query->recordCount(), INT_MAX)) : 0;
    m_columns = open ? query->fieldCount() : 0;
    endResetModel();
}

void QueryModel::rowsArrived() {
    if (!m_query || !m_query->active())
        return;
    const int rows = int(std::min<qsizetype>(m_query->recordCount(), INT_MAX));
    // Only growth is reported here; a smaller result needs setQuery. With 200 rows known and 500
    // read, rows 200 to 499 are inserted.
    if (rows <= m_rows)
        return;
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so any valid parent has none.
    return parent.isValid() ? 0 : m_rows;
}
int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return {};
    const Field* f = fieldAt(index.column());
    // The kept count can exceed what the query holds now. For setFields there is no such check:
    // the caller's row count must be right.
    if (!f || (m_query && index.row() >= m_query->recordCount()))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        // Binary data is never turned into text here; a null value gives an empty cell, which
        // tells it from a stored one.
        if (f->dataType() == DataType::Blob)
            return f->isNullAt(index.row()) ? QString() : QStringLiteral("(BLOB)");
        QString text = f->displayTextAt(index.row());
        if (role == Qt::DisplayRole &&
            (f->dataType() == DataType::Memo || f->dataType() == DataType::FmtMemo)) {
            // A memo shows its first line in the cell; the tooltip shows more.
            const qsizetype nl = text.indexOf(QLatin1Char('\n'));
            if (nl >= 0)
                text = text.left(nl) + QStringLiteral(" …");
        }
        // Keeps the tooltip of a long value to a bounded size.
        if (role == Qt::ToolTipRole && text.size() > 2000)
            text = text.left(2000) + QStringLiteral(" …");
        return text;
    }
    case Qt::TextAlignmentRole:
        switch (f->dataType()) {
        case DataType::Smallint:
        case DataType::Integer:
        case DataType::Word:
        case DataType::Largeint:
        case DataType::Float:
        case DataType::Currency:
        case DataType::BCD:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // Row headings count from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section >= m_columns)
        return {};
    const Field* f = fieldAt(section);
    return f ? f->displayLabel() : QVariant();
}
