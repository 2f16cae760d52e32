/*
 * Ties a combo box to a data set through a key, which is the state that lasts, while the row shown
 * is derived from it. Setting a key, changing a field or resetting the model leads to relocate,
 * which searches for the key's row and shows it. A choice by the user goes the opposite way,
 * through userChose, which takes the key from the row and moves the data set there. The syncing
 * flag keeps the two directions apart, because QComboBox reports both with the same signal.
 */
#include "dblookupcombobox.h"

#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/error.h"

#include <QAbstractItemView>
#include <QEvent>

namespace voran::framework {

namespace {

// A null key matches no row, not even one whose key is null. Numbers compare as doubles, so a key
// set as 5.0 finds an integer 5; values of mixed kinds compare by their text.
bool sameKey(const db::Value &a, const db::Value &b)
{
    if (a.isNull() || b.isNull())
        return false;
    if (a.isNumeric() && b.isNumeric())
        return a.toDouble() == b.toDouble();
    if (a.kind() == db::Value::Kind::DateTime && b.kind() == db::Value::Kind::DateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}

} // namespace

struct DBLookupComboBox::Private
{
    db::DataSet *dataSet = nullptr;
    db::DataSetModel *model = nullptr;
    QString keyField;
    QString listField;
    db::Value key;
    bool syncing = false; // the index changes by program, not by the user
    bool listOpen = false;
    bool closePending = false; // the list has closed; closeUp follows the choice, if any

    // Gives -1 while there is no open data set or no field name, so callers can run before the box
    // is fully set up.
    int column(const QString &name) const
    {
        return dataSet && dataSet->isOpen() && !name.isEmpty() ? dataSet->fieldIndex(name) : -1;
    }
    // Checks the name only once the data set is open, which lets the fields be named beforehand.
    void requireField(const QString &name) const
    {
        if (dataSet && dataSet->isOpen() && !name.isEmpty() && dataSet->fieldIndex(name) < 0)
            throw db::Error(QStringLiteral("Field '%1' not found").arg(name));
    }
};

DBLookupComboBox::DBLookupComboBox(QWidget *parent)
    : QComboBox(parent)
    , d(std::make_unique<Private>())
{
    setEditable(false);
    // This is the drop-down's own window, whose Show and Hide tell eventFilter when the list opens
    // and closes.
    view()->window()->installEventFilter(this);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (!d->syncing)
            userChose(row);
    });
    // The list hides before QComboBox applies the chosen row and reports it as activated;
    // closeUp waits for that so its handlers see the chosen row current. A list closed
    // without a choice (Esc, a click elsewhere) reports closeUp from the event loop.
    connect(this, &QComboBox::activated, this, [this](int row) {
        if (!d->closePending)
            return;
        // Choosing the row already shown changes no index, so userChose does not run; if the data
        // set has moved elsewhere meanwhile, this brings it back. Rows count from 0 and records
        // from 1.
        if (d->dataSet && row >= 0 && row < d->dataSet->recordCount() && d->dataSet->recNo() != row + 1)
            d->dataSet->moveTo(row + 1);
        emitCloseUp();
    });
}

DBLookupComboBox::~DBLookupComboBox() = default;

void DBLookupComboBox::setListSource(db::DataSet *dataSet)
{
    db::DataSetModel *old = d->model;
    d->dataSet = dataSet;
    d->model = nullptr;
    d->syncing = true;
    if (dataSet) {
        d->requireField(d->keyField);
        d->requireField(d->listField);
        d->model = new db::DataSetModel(dataSet, this);
        // Connected before setModel, so the flag is up before QComboBox reacts to the reset.
        connect(d->model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { d->syncing = true; });
        setModel(d->model);
        // After QComboBox's own handling of the reset, which may pick a row of its own.
        connect(d->model, &QAbstractItemModel::modelReset, this, [this] {
            // The key outlived the reset, so its row is looked up again; passing false leaves the
            // data set's current record alone.
            d->syncing = false;
            relocate(false);
        });
    } else {
        clear();
    }
    d->syncing = false;
    // Deleted last, after the box has been given its new model.
    delete old;
    relocate(true);
}

db::DataSet *DBLookupComboBox::listSource() const { return d->dataSet; }

void DBLookupComboBox::setKeyField(const QString &name)
{
    // Checked before it is stored: an unknown name throws and leaves the previous field in force.
    d->requireField(name);
    d->keyField = name;
    relocate(true);
}

QString DBLookupComboBox::keyField() const { return d->keyField; }

void DBLookupComboBox::setListField(const QString &name)
{
    d->requireField(name);
    d->listField = name;
    relocate(false);
}

QString DBLookupComboBox::listField() const { return d->listField; }

db::Value DBLookupComboBox::keyValue() const { return d->key; }

void DBLookupComboBox::setKeyValue(const db::Value &key)
{
    const bool changed = !(key == d->key);
    d->key = key;
    // The box and the data set are in position before the signal goes out.
    relocate(true);
    if (changed)
        emit keyValueChanged();
}

void DBLookupComboBox::setKeyValue(double key) { setKeyValue(db::Value::fromDouble(key)); }

// Shows the row holding the key, the first one if several do, or none. With positionDataSet the
// data set moves to it too; a key that is not found leaves the data set where it is.
void DBLookupComboBox::relocate(bool positionDataSet)
{
    if (!d->model)
        return;
    const int keyColumn = d->column(d->keyField);
    const int listColumn = d->column(d->listField);
    int row = -1;
    if (keyColumn >= 0) {
        for (int r = 0; r < d->dataSet->recordCount(); ++r) {
            if (sameKey(d->dataSet->valueAt(r, keyColumn), d->key)) {
                row = r;
                break;
            }
        }
    }
    // Otherwise the index change would reach userChose, which moves the data set even under
    // relocate(false) and emits keyValueChanged again.
    d->syncing = true;
    if (listColumn >= 0)
        setModelColumn(listColumn);
    // Without a list field the box shows nothing, yet the key's row still counts for the data set
    // below.
    setCurrentIndex(listColumn >= 0 ? row : -1);
    d->syncing = false;
    if (positionDataSet && row >= 0)
        d->dataSet->moveTo(row + 1);
}

void DBLookupComboBox::userChose(int row)
{
    const int keyColumn = d->column(d->keyField);
    if (row < 0 || !d->dataSet || row >= d->dataSet->recordCount())
        return;
    // Without a key field the choice still moves the data set, but the key becomes null.
    d->key = keyColumn >= 0 ? d->dataSet->valueAt(row, keyColumn) : db::Value();
    d->dataSet->moveTo(row + 1);
    emit keyValueChanged();
}

void DBLookupComboBox::emitCloseUp()
{
    // Each closing can call this twice, from activated and from the queued call. The first clears
    // the flag and emits, the second returns here.
    if (!d->closePending)
        return;
    d->closePending = false;
    emit closeUp();
}

bool DBLookupComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()->window()) {
        if (event->type() == QEvent::Show) {
            d->listOpen = true;
        } else if (event->type() == QEvent::Hide && d->listOpen) {
            d->listOpen = false;
            d->closePending = true;
            QMetaObject::invokeMethod(this, &DBLookupComboBox::emitCloseUp, Qt::QueuedConnection);
        }
    }
    return QComboBox::eventFilter(watched, event);
}

} // namespace voran::framework
