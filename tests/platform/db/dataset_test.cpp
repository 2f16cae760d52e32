/*
 * Exercises DataSet as an in-memory table with a cursor and an edit buffer, and DataSetModel as
 * the Qt item model over it. reset() supplies fields and values, after which the cursor moves,
 * edits are posted or cancelled, and close() ends access to the rows. The model does not own its
 * data set, so it has to follow both its closing and its destruction.
 */
#include "platform/db/dataset.h"
#include "platform/db/datasetmodel.h"
#include "platform/db/error.h"

#include <gtest/gtest.h>

using namespace voran::db;

namespace {
DataSet threeRows()
{
    DataSet ds;
    // Values come as one flat list, row after row: two fields and six values make three rows. The
    // true on NOME marks it required, which the post() test relies on.
    ds.reset({{QStringLiteral("ID"), Value::Kind::Int32}, {QStringLiteral("NOME"), Value::Kind::WideText, true}},
             {Value::fromInt32(1), Value::fromText(QStringLiteral("um")), Value::fromInt32(2),
              Value::fromText(QStringLiteral("dois")), Value::fromInt32(3), Value::fromText(QStringLiteral("três"))});
    return ds;
}
} // namespace

TEST(DataSet, CursorWalksRowsAndStopsAtTheEnds)
{
    DataSet ds = threeRows();
    EXPECT_EQ(ds.recordCount(), 3);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    QStringList seen;
    for (ds.first(); !ds.eof(); ds.next())
        seen << ds.value(QStringLiteral("nome")).toString();
    EXPECT_EQ(seen, QStringList({"um", "dois", "três"}));
    EXPECT_EQ(ds.recNo(), 3); // eof leaves the cursor on the last row
    // One step back from eof gives row 2, because the cursor was still on row 3.
    ds.prior();
    EXPECT_EQ(ds.value(0).toInt64(), 2);
    // Row numbers start at 1, so 4 is past the end; the move answers false and does not throw.
    EXPECT_FALSE(ds.moveTo(4));
    EXPECT_TRUE(ds.moveTo(1));
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
}

TEST(DataSet, FieldsAreFoundWithoutRegardToCase)
{
    DataSet ds = threeRows();
    EXPECT_EQ(ds.fieldIndex(QStringLiteral("Nome")), 1);
    EXPECT_EQ(ds.fieldIndex(QStringLiteral("absent")), -1);
    EXPECT_THROW(ds.value(QStringLiteral("absent")), Error);
    // The flags are set through the returned reference, so the field itself changes, not a copy.
    ds.fieldByName(QStringLiteral("id")).providerFlags = InUpdate | InWhere | InKey;
    EXPECT_EQ(ds.field(0).providerFlags, InUpdate | InWhere | InKey);
}

TEST(DataSet, BookmarkReturnsToTheRow)
{
    DataSet ds = threeRows();
    ds.moveTo(2);
    const auto mark = ds.bookmark();
    ds.last();
    ds.gotoBookmark(mark);
    EXPECT_EQ(ds.value(QStringLiteral("ID")).toInt64(), 2);
    // 17 matches none of the three rows; a bad mark throws, where moveTo() would only return
    // false.
    EXPECT_THROW(ds.gotoBookmark(17), Error);
}

TEST(DataSet, EditPostAndCancel)
{
    DataSet ds = threeRows();
    ds.moveTo(2);
    EXPECT_THROW(ds.setValue(QStringLiteral("NOME"), Value::fromText(QStringLiteral("x"))), Error); // not editing
    ds.edit();
    ds.setValue(QStringLiteral("NOME"), Value::fromText(QStringLiteral("DOIS")));
    EXPECT_EQ(ds.value(QStringLiteral("NOME")).toString(), QStringLiteral("DOIS")); // pending value is visible
    ds.cancel();
    EXPECT_EQ(ds.value(QStringLiteral("NOME")).toString(), QStringLiteral("dois"));

    ds.edit();
    ds.setValue(QStringLiteral("NOME"), Value::fromText(QStringLiteral("DOIS")));
    ds.next(); // moving posts, as a client data set does
    ds.moveTo(2);
    EXPECT_EQ(ds.value(QStringLiteral("NOME")).toString(), QStringLiteral("DOIS"));

    ds.edit();
    ds.setValue(QStringLiteral("NOME"), Value()); // required field
    EXPECT_THROW(ds.post(), Error);
    ds.cancel();
    EXPECT_EQ(ds.value(QStringLiteral("NOME")).toString(), QStringLiteral("DOIS"));
}

TEST(DataSet, EmptyAndClosedDataSets)
{
    DataSet ds;
    ds.reset({{QStringLiteral("ID"), Value::Kind::Int32}}, {});
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    // Without rows, recNo() is 0 and a field reads as null, but edit() needs a current row and
    // throws.
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_TRUE(ds.value(QStringLiteral("ID")).isNull());
    EXPECT_THROW(ds.edit(), Error);
    ds.close();
    EXPECT_FALSE(ds.isOpen());
    EXPECT_THROW(ds.first(), Error);
    EXPECT_THROW(ds.open(), Error);                                                           // no provider
    EXPECT_THROW(ds.reset({{QStringLiteral("A")}, {QStringLiteral("B")}}, {Value()}), Error); // half a row
}

TEST(DataSetModel, FollowsTheDataSet)
{
    DataSet ds = threeRows();
    DataSetModel model(&ds);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 2);
    // Model indexes start at 0: row 2, column 1 is NOME of the third record, while the cursor
    // stands on the first.
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), QStringLiteral("três"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    ds.close();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(DataSetModel, LetsGoOfADataSetDestroyedBeforeIt)
{
    auto ds = std::make_unique<DataSet>(threeRows());
    DataSetModel model(ds.get());
    // This is the reset() of unique_ptr: it destroys the DataSet while the model still refers to
    // it.
    ds.reset();
    EXPECT_EQ(model.dataSet(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
}
