/*
 * Supplies the layout with row counts and field values from the data sets bound to pipeline
 * numbers. A closed data set counts as having no rows, while an unbound pipeline or an unknown
 * field raises a LayoutError that names the report or element. readField takes the data set's
 * current row, so positionCursor has to run before it; groupValue is given its row instead.
 */
#include "layoutprivate_p.h"

#include "reporterror.h"

namespace voran::engine {

void LayoutEngine::Private::unbound(int pipeline, const QString &who) const
{
    throw LayoutError(
        QStringLiteral("%1: pipeline '%2' is not bound to a data set").arg(who, reg->pipelines.value(pipeline)));
}

db::DataSet *LayoutEngine::Private::flowData(const Report *r) const
{
    const Report::Private &rd = *r->d_func();
    db::DataSet *ds = rd.pipeline >= 0 ? reg->dataSets[size_t(rd.pipeline)] : nullptr;
    if (!ds)
        unbound(rd.pipeline, QStringLiteral("%1: report '%2'").arg(rd.source, rd.name));
    return ds;
}

int LayoutEngine::Private::rowCount(const Report *r) const
{
    db::DataSet *ds = flowData(r);
    return ds->isOpen() ? ds->recordCount() : 0;
}

void LayoutEngine::Private::positionCursor(const Report *r, int row) const
{
    // Rows count from 0 and record numbers from 1, so row 4 is record 5. A row out of range leaves
    // the cursor where it was.
    db::DataSet *ds = flowData(r);
    if (ds->isOpen() && row >= 0 && row < ds->recordCount() && ds->recNo() != row + 1)
        ds->moveTo(row + 1);
}

int LayoutEngine::Private::fieldIndex(db::DataSet *ds, const Element::Private &ed)
{
    const int cached = ed.cachedField;
    // The name is compared again because the fields behind a cached index may have changed. A
    // cached miss (-1) fails the range test and is looked up anew.
    if (ed.cachedDataSet == ds && cached >= 0 && cached < ds->fieldCount()
        && ds->field(cached).name.compare(ed.field, Qt::CaseInsensitive) == 0)
        return cached;
    const int idx = ds->fieldIndex(ed.field);
    ed.cachedDataSet = ds;
    ed.cachedField = idx;
    return idx;
}

const db::Value &LayoutEngine::Private::readField(const Element::Private &ed) const
{
    static const db::Value null;
    db::DataSet *ds = ed.pipeline >= 0 ? reg->dataSets[size_t(ed.pipeline)] : nullptr;
    if (!ds)
        unbound(ed.pipeline, QStringLiteral("%1: element '%2'").arg(ed.source, ed.name));
    if (!ds->isOpen() || ds->recordCount() == 0)
        return null;
    const int idx = fieldIndex(ds, ed);
    if (idx < 0)
        throw LayoutError(QStringLiteral("%1: element '%2': pipeline '%3' has no field '%4'")
                              .arg(ed.source, ed.name, ed.pipelineName, ed.field));
    return ds->value(idx);
}

db::Value LayoutEngine::Private::groupValue(const Report *r, const QString &field, int row) const
{
    db::DataSet *ds = flowData(r);
    if (!ds->isOpen() || row < 0 || row >= ds->recordCount())
        return {};
    int idx = groupFieldCache.value(field, -1);
    // The cache knows only the field name, so reports on different data sets share an entry; the
    // name check rejects an index that belongs to the other one.
    if (idx < 0 || idx >= ds->fieldCount() || ds->field(idx).name.compare(field, Qt::CaseInsensitive) != 0) {
        idx = ds->fieldIndex(field);
        groupFieldCache.insert(field, idx);
    }
    if (idx < 0)
        throw LayoutError(QStringLiteral("%1: report '%2': pipeline '%3' has no field '%4' to group on")
                              .arg(r->sourceName(), r->name(), r->pipelineName(), field));
    return ds->valueAt(row, idx);
}

} // namespace voran::engine
