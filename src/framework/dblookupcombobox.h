#pragma once

#include "platform/db/value.h"

#include <QComboBox>

#include <memory>

namespace voran::db {
class DataSet;
}

namespace voran::framework {

// Drop-down list over a data set: shows the list field of every row and holds the key
// field's value of the chosen one. Choosing a row (from the list or with the keyboard)
// and setting a key that the list holds make that row the data set's current one.
// closeUp is emitted whenever the drop-down list closes, chosen or not; changing the
// choice with the keyboard while the list is closed does not emit it.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    ~DBLookupComboBox() override;

    // The data set is not owned. The box listens to it until it is destroyed or given
    // another source: a window whose data set is a member of its own class (gone before
    // its child widgets) calls setListSource(nullptr) in its destructor.
    void setListSource(db::DataSet *dataSet);
    db::DataSet *listSource() const;
    void setKeyField(const QString &name);
    QString keyField() const;
    void setListField(const QString &name);
    QString listField() const;

    // The key last chosen or set; it is kept when the list does not hold it (the box then
    // shows nothing) and across re-opening the data set.
    db::Value keyValue() const;
    void setKeyValue(const db::Value &key);
    void setKeyValue(double key);

signals:
    void keyValueChanged();
    void closeUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relocate(bool positionDataSet);
    void userChose(int row);
    void emitCloseUp();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::framework
