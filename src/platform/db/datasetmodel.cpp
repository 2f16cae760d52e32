#include "datasetmodel.h"

#include "dataset.h"
#include "formatsettings.h"

namespace voran::db {

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet)
{
    m_listener = m_dataSet->addListener([this](DataSet::Change change) {
        if (change == DataSet::Change::Destroyed) {
            beginResetModel();
            m_dataSet = nullptr;
            endResetModel();
        } else if (change == DataSet::Change::Opened || change == DataSet::Change::Closed) {
            beginResetModel();
            endResetModel();
        } else if (change == DataSet::Change::Posted && m_dataSet->recordCount() > 0) {
            const int row = m_dataSet->recNo() - 1;
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    });
}

DataSetModel::~DataSetModel()
{
    if (m_dataSet)
        m_dataSet->removeListener(m_listener);
}

void DataSetModel::setHeaders(const QStringList &headers)
{
    m_headers = headers;
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataSet || !m_dataSet->isOpen() ? 0 : m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_dataSet || !m_dataSet->isOpen() ? 0 : m_dataSet->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    const Value &v = m_dataSet->valueAt(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (v.kind() == Value::Kind::DateTime)
            return FormatSettings::library().formatDateTime(v.toDateTime());
        if (v.kind() == Value::Kind::Float64 || v.kind() == Value::Kind::Float32 || v.kind() == Value::Kind::Currency)
            return FormatSettings::library().formatFloat(v.toDouble());
        return v.toString();
    case Qt::EditRole:
        if (v.isNull())
            return {};
        if (v.isInteger())
            return v.toInt64();
        if (v.isNumeric())
            return v.toDouble();
        if (v.kind() == Value::Kind::DateTime)
            return v.toDateTime();
        return v.toString();
    case Qt::TextAlignmentRole:
        return v.isNumeric() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default: return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < m_headers.size())
        return m_headers.at(section);
    if (section < columnCount())
        return m_dataSet->field(section).name;
    return {};
}

} // namespace voran::db
