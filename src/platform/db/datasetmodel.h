#pragma once

#include <QAbstractTableModel>

namespace voran::db {

class DataSet;

// Feeds grids and combo boxes from a DataSet; follows its open/close/post.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);
    ~DataSetModel() override;

    DataSet *dataSet() const { return m_dataSet; }
    void setHeaders(const QStringList &headers); // display titles; field names by default

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    DataSet *m_dataSet;
    int m_listener = 0;
    QStringList m_headers;
};

} // namespace voran::db
