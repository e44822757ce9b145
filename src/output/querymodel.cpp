#include "output/querymodel.h"

#include "engine/query.h"

QueryModel::QueryModel(QObject* parent) : QAbstractTableModel(parent) {}

void QueryModel::setQuery(Query* query) {
    beginResetModel();
    m_query = query;
    const bool open = query && query->active();
    m_rows = open ? int(std::min<qsizetype>(query->recordCount(), INT_MAX)) : 0;
    m_columns = open ? query->fieldCount() : 0;
    endResetModel();
}

int QueryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }
int QueryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!m_query || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns ||
        !m_query->active() || index.row() >= m_query->recordCount() || index.column() >= m_query->fieldCount())
        return {};
    const Field* f = m_query->field(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        if (f->dataType() == DataType::Blob)
            return f->isNullAt(index.row()) ? QString() : QStringLiteral("(BLOB)");
        QString text = f->displayTextAt(index.row());
        if (role == Qt::DisplayRole && (f->dataType() == DataType::Memo || f->dataType() == DataType::FmtMemo)) {
            // A memo shows its first line in the cell; the tooltip shows more.
            const qsizetype nl = text.indexOf(QLatin1Char('\n'));
            if (nl >= 0)
                text = text.left(nl) + QStringLiteral(" …");
        }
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
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!m_query || section >= m_columns || !m_query->active() || section >= m_query->fieldCount())
        return {};
    return m_query->field(section)->displayLabel();
}
