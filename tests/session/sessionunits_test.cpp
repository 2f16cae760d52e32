// The session's rules that need no database: the connection text, InsertClausulaIn's
// kinds, SaveLog's file and lines and the company text.
#include "printers.h"
#include "session/U_Global_Library.h"
#include "session/U_VORAN7.h"
#include "session/connectiontext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace voran::session;
using voran::db::Value;

// A line is split at its first equals sign, with nothing trimmed: "PASSWORD=a=b=c" gives "a=b=c",
// and "PASSWORD =x" defines a key that ends in a space, so looking up PASSWORD finds nothing. Only
// letter case is ignored in keys.
TEST(ConnectionText, KeysValuesAndLineBreaks)
{
    const struct
    {
        const char *name;
        QString text;
        QString key;
        QString expected;
    } cases[] = {
        {"upper key", QStringLiteral("SERVER NAME=ORCL"), QStringLiteral("SERVER NAME"), QStringLiteral("ORCL")},
        {"lower key", QStringLiteral("server name=ORCL"), QStringLiteral("SERVER NAME"), QStringLiteral("ORCL")},
        {"mixed key", QStringLiteral("User Name=voran"), QStringLiteral("USER NAME"), QStringLiteral("voran")},
        {"value keeps later equals", QStringLiteral("PASSWORD=a=b=c"), QStringLiteral("PASSWORD"),
         QStringLiteral("a=b=c")},
        {"space after equals is value", QStringLiteral("PASSWORD= x "), QStringLiteral("PASSWORD"), QStringLiteral(" x ")},
        {"space before equals is another key", QStringLiteral("PASSWORD =x"), QStringLiteral("PASSWORD"), QString()},
        {"leading space is another key", QStringLiteral(" PASSWORD=x"), QStringLiteral("PASSWORD"), QString()},
        {"first occurrence wins", QStringLiteral("USER NAME=a\nuser name=b"), QStringLiteral("USER NAME"),
         QStringLiteral("a")},
        {"CR", QStringLiteral("X=1\rUSER NAME=cr"), QStringLiteral("USER NAME"), QStringLiteral("cr")},
        {"CRLF", QStringLiteral("X=1\r\nUSER NAME=crlf\r\n"), QStringLiteral("USER NAME"), QStringLiteral("crlf")},
        {"LF", QStringLiteral("X=1\nUSER NAME=lf"), QStringLiteral("USER NAME"), QStringLiteral("lf")},
        {"blank lines", QStringLiteral("\n\r\n\nUSER NAME=u\n\n"), QStringLiteral("USER NAME"), QStringLiteral("u")},
        {"absent key", QStringLiteral("SERVER NAME=ORCL"), QStringLiteral("DEFAULT COMPANY"), QString()},
        {"empty value", QStringLiteral("DEFAULT COMPANY="), QStringLiteral("DEFAULT COMPANY"), QString()},
        {"line without equals ignored", QStringLiteral("DEFAULT COMPANY\nDEFAULT COMPANY=7"),
         QStringLiteral("DEFAULT COMPANY"), QStringLiteral("7")},
        {"unknown keys ignored", QStringLiteral("HOST=x\nDEFAULT COMPANY=3"), QStringLiteral("DEFAULT COMPANY"),
         QStringLiteral("3")},
    };
    // A null QString compares equal to an empty one, so these cases treat an absent key and an
    // empty value alike.
    for (const auto &c : cases)
        EXPECT_EQ(ConnectionText::parse(c.text).value(c.key), c.expected) << c.name;
}

TEST(ConnectionText, EightBitTextIsDecodedFromTheSystemEncoding)
{
    // The same letter é is the single byte E9 in ISO-8859-1 and the pair C3 A9 in UTF-8, so the
    // encoding's name decides how the bytes are read.
    EXPECT_EQ(decodeText(QByteArray("PASSWORD=Jos\xE9"), "ISO-8859-1"), QStringLiteral("PASSWORD=José"));
    EXPECT_EQ(decodeText(QByteArray("\x80"), "CP1252"), QStringLiteral("€"));
    EXPECT_EQ(decodeText(QByteArray("Jos\xC3\xA9"), "UTF-8"), QStringLiteral("José"));
    // CP1252 assigns no character to 81. That byte alone becomes the replacement character, and
    // the letters around it survive.
    EXPECT_EQ(decodeText(QByteArray("a\x81z"), "CP1252"), QStringLiteral("a\uFFFDz")) << "undefined byte";
    // The C and UTF-8 locales read UTF-8.
    EXPECT_EQ(decodeText(QByteArray("Jos\xC3\xA9"), "ANSI_X3.4-1968"), QStringLiteral("José"));
    EXPECT_EQ(decodeSystemText(nullptr), QString());
}

// A null column means the kind is refused. Size doesn't decide it: UInt8, Int16 and Int32 go to
// NUMERO, while Int8, UInt16, UInt32 and the 64-bit integers are refused.
TEST(InsertClausulaIn, KindsPickTheValueColumn)
{
    using K = Value::Kind;
    const struct
    {
        K kind;
        const char *column;
    } cases[] = {
        {K::Int16, "NUMERO"},      {K::Int32, "NUMERO"}, {K::Float32, "NUMERO"}, {K::Float64, "NUMERO"},
        {K::Currency, "NUMERO"},   {K::UInt8, "NUMERO"}, {K::DateTime, "DATA"},  {K::AnsiText, "CARACTER"},
        {K::WideText, "CARACTER"}, {K::Null, nullptr},   {K::Empty, nullptr},    {K::Bool, nullptr},
        {K::Int8, nullptr},        {K::UInt16, nullptr}, {K::UInt32, nullptr},   {K::Int64, nullptr},
        {K::UInt64, nullptr},      {K::Blob, nullptr},
    };
    for (const auto &c : cases) {
        const char *column = clausulaInColumn(c.kind);
        if (c.column)
            EXPECT_STREQ(column, c.column) << Value::kindName(c.kind);
        else
            EXPECT_EQ(column, nullptr) << Value::kindName(c.kind);
    }
}

TEST(InsertClausulaIn, RefusedKindFailsBeforeTouchingTheConnection)
{
    // A connection that was never opened: reaching it would fail with another message.
    voran::db::Connection closed;
    // Value() stands for a value with nothing in it, refused like the others. Catching
    // std::exception lets an error of another type arrive here too, where its text gives it away.
    for (const Value &v : {Value::fromBool(true), Value::fromInt64(7), Value(), Value::fromUInt32(3)}) {
        try {
            InsertClausulaIn(closed, 1, v);
            ADD_FAILURE() << "accepted " << Value::kindName(v.kind());
        } catch (const std::exception &e) {
            EXPECT_STREQ(e.what(), "Tipo de dado inválido!");
        }
    }
}

TEST(SaveLog, FileNameFolderAndTheThreeLineForms)
{
    QTemporaryDir dir;
    // Neither level of this folder exists yet, so the first call has to create both.
    const QString folder = dir.filePath(QStringLiteral("host/LogPDV"));
    const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
    // The same time is passed to all four calls, which makes names and stamps predictable: 5 March
    // 2024 becomes 240305 in the file name and 05/03/2024 in the line. An empty prefix selects
    // Notificacoes_.
    ASSERT_TRUE(TGlobal_Library::SaveLog(QStringLiteral("abertura"), QString(), folder, when));
    ASSERT_TRUE(TGlobal_Library::SaveLog(QStringLiteral("INICIO do turno"), QString(), folder, when));
    ASSERT_TRUE(TGlobal_Library::SaveLog(QStringLiteral("FIM do turno"), QString(), folder, when));
    ASSERT_TRUE(TGlobal_Library::SaveLog(QStringLiteral("caixa"), QStringLiteral("Caixa_"), folder, when));

    QFile notes(folder + QStringLiteral("/Notificacoes_240305.txt"));
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    // The three calls add to one file. An ordinary text gets the stamp, texts starting with INICIO
    // or FIM go in without it, and the FIM line is followed by a blank line that closes the block.
    EXPECT_EQ(QString::fromUtf8(notes.readAll()),
              QStringLiteral("05/03/2024 14:07:09 - abertura\nINICIO do turno\nFIM do turno\n\n"));
    QFile named(folder + QStringLiteral("/Caixa_240305.txt"));
    ASSERT_TRUE(named.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(named.readAll()), QStringLiteral("05/03/2024 14:07:09 - caixa\n"));
}

TEST(SaveLog, WritesNothingWhenTheFolderCannotBeCreated)
{
    QTemporaryDir dir;
    // A plain file takes the place of the parent folder, so the folder below it can't be created.
    // SaveLog reports this by returning false, and the file must still be empty afterwards.
    QFile blocker(dir.filePath(QStringLiteral("LogPDV")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(TGlobal_Library::SaveLog(QStringLiteral("x"), QString(), blocker.fileName() + QStringLiteral("/sub"),
                                          QDateTime::currentDateTime()));
    EXPECT_EQ(QFileInfo(blocker.fileName()).size(), 0);
}

// The whole text must be a number with a decimal comma: "1,5" gives 1.5, while "12.5" and "12x"
// give 0 and not 12. A leading space is accepted.
TEST(SessionSetUp, CompanyTextReadWithTheLibraryNumberFormat)
{
    const struct
    {
        QString text;
        double company;
    } cases[] = {
        {QStringLiteral("12"), 12.0},  {QString(), 0.0},
        {QStringLiteral("abc"), 0.0},  {QStringLiteral("1,5"), 1.5},
        {QStringLiteral(" 12"), 12.0}, {QStringLiteral("12x"), 0.0},
        {QStringLiteral("12.5"), 0.0},
    };
    // Exact comparison of doubles works here because 0, 1.5 and 12 have exact binary forms.
    for (const auto &c : cases)
        EXPECT_EQ(TGlobal_Library::companyFromText(c.text), c.company) << c.text.toStdString();
}
