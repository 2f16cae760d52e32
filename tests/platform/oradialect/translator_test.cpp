// What the translator writes: comments and literals untouched, refusals by name, bind names,
// column names, statement kinds, anonymous blocks, SET ROLE and the translation cache.
#include "dialectfixture.h"

#include "platform/oradialect/corefunctions.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace voran::oradialect::test {
namespace {

// The fixture members used below without a declaration, such as translator, run,
// sqliteColumnNames, session, nlsCalls and roleCalls, come from DialectFixture. Tests check two
// things: what translate() returns (text, kind, bind and column names) and what run() gives. run()
// yields one string per row, with columns joined by '|', text in single quotes and a missing value
// as NULL.
class TranslatorTest : public DialectFixture
{
};

TEST_F(TranslatorTest, CommentsAndStringLiteralsPassThroughUntouched)
{
    // The first literal holds text that would be a concatenation, a division, an outer join mark
    // and both kinds of comment if it stood outside the quotes. Translating any of it would change
    // data, not syntax.
    const QString sql = QStringLiteral("/*PRG# 8425*/ SELECT 'x || y / 2 (+) -- z /* w */' AS TXT, 'it''s' Q, NVL(/*+ "
                                       "hint */ N, 0) V -- fim de linha\n"
                                       "FROM (/*RASTREADOS BANDA A*/ SELECT 1 N FROM DUAL\n"
                                       "      UNION ALL /*RASTREADOS BANDA B*/ SELECT 2 FROM DUAL) T ORDER BY V");
    const QString out = QString::fromUtf8(translator->translate(sql)->sql);
    // The line comment is searched for together with its newline. Without that newline the comment
    // would swallow the FROM that follows.
    for (const char *kept : {"/*PRG# 8425*/", "/*RASTREADOS BANDA A*/", "/*RASTREADOS BANDA B*/", "/*+ hint */",
                             "-- fim de linha\n", "'x || y / 2 (+) -- z /* w */'", "'it''s'"})
        EXPECT_TRUE(out.contains(QString::fromUtf8(kept))) << kept << " missing from: " << out.toStdString();
    // The leading comment must stay in front of SELECT, not just survive somewhere in the text.
    EXPECT_TRUE(out.startsWith(u"/*PRG# 8425*/ SELECT")) << out.toStdString();
    // Running the statement shows that the kept text still means the same: the doubled quote in
    // 'it''s' reads back as it's, and the two branches of the union give V = 1 and 2.
    EXPECT_EQ(run(sql),
              (QStringList{"'x || y / 2 (+) -- z /* w */'|'it's'|1", "'x || y / 2 (+) -- z /* w */'|'it's'|2"}));
}

// Each statement must raise TranslationError with a text that contains the given fragment, so the
// caller learns which construct was refused instead of getting a different result.
TEST_F(TranslatorTest, RefusesWhatItCannotRunFaithfully)
{
    // The CUBE case checks that the limit covers the whole statement. The inner CUBE over 12
    // columns gives 2^12 = 4096 sets, which alone is not more than 4096; only together with the 4
    // sets of the outer CUBE(A, B) is the limit passed.
    const struct
    {
        const char *sql;
        // Matched as a substring, so a message may carry more detail after this fragment without
        // breaking the test.
        const char *message;
    } cases[] = {
        {"SELECT 1 FROM A, B WHERE X (+) = B.X", "unsupported construct: (+) condition with a column not qualified"},
        {"SELECT LEVEL FROM T CONNECT BY LEVEL < 3", "unsupported construct: CONNECT BY on other than DUAL"},
        {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL < 3 AND 1 = 1", "unsupported construct: CONNECT BY without PRIOR"},
        {"SELECT ROWNUM FROM DUAL", "unsupported construct: ROWNUM"},
        {"SELECT X FROM T WHERE ROWNUM <= 10 ORDER BY X", "unsupported construct: ROWNUM condition with ORDER BY"},
        {"SELECT COUNT(*) FROM T WHERE ROWNUM <= 10", "unsupported construct: ROWNUM condition with GROUP BY"},
        {"SELECT X FROM T WHERE ROWNUM <= 10 OR X = 1", "unsupported construct: ROWNUM other than"},
        {"SELECT X FROM T WHERE ROWNUM = ANY (SELECT 1 FROM DUAL)", "unsupported construct: ROWNUM other than"},
        {"SELECT (SELECT SUM(A) FROM U GROUP BY CUBE(A, B, C, D, E, F, G, H, I, J, K, L)) FROM T "
         "GROUP BY CUBE(A, B)",
         "unsupported construct: more than 4096 grouping sets"},
        {"SELECT VORAN.FOO(1) FROM DUAL", "unknown function VORAN.FOO"},
        {"SELECT VORAN_PEC.PKG_X.FOO FROM DUAL WHERE VORAN_PEC.PKG_X.FOO(1) = 1", "unknown function VORAN_PEC.PKG_X.FOO"},
        {"SELECT SEQ_LOTE.NEXTVAL FROM DUAL", "unsupported construct: sequence NEXTVAL"},
        {"MERGE INTO T USING S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.X = 1", "unsupported construct: MERGE"},
        {"SELECT * FROM T FOR UPDATE", "unsupported construct: FOR UPDATE"},
        {"SELECT * FROM T@REMOTO", "unsupported construct: database link"},
        {"SELECT LISTAGG(X, ',') WITHIN GROUP (ORDER BY X) OVER (PARTITION BY Y) FROM T",
         "unsupported construct: LISTAGG ... OVER"},
        {"SELECT CAST(X AS TIMESTAMP) FROM T", "unsupported construct: CAST to TIMESTAMP"},
        {"SELECT CAST(MULTISET(SELECT 1 FROM DUAL) AS T) FROM DUAL", "unsupported construct: CAST(MULTISET"},
        {"SELECT * FROM T PIVOT (SUM(V) FOR K IN (1, 2))", "unsupported construct: PIVOT"},
        {"SELECT MAX(X) KEEP (DENSE_RANK FIRST ORDER BY Y) OVER () FROM T", "unsupported construct: MAX KEEP (...) OVER"},
        {"SELECT LAG(X) IGNORE NULLS OVER (ORDER BY Y ROWS 1 PRECEDING) FROM T", "ORA-00907"},
        {"SELECT VORAN.PERMISSAO_EMPRESA(P => 1) FROM DUAL", "unsupported construct: named arguments"},
        {"SELECT TIMESTAMP '2024-01-01 00:00:00' FROM DUAL", "unsupported construct: TIMESTAMP literal"},
        {"SELECT RANK() FROM T", "unsupported construct: RANK without OVER"},
        {"DECLARE X NUMBER; BEGIN NULL; END;", "unsupported construct: PL/SQL block with declarations"},
        {"BEGIN IF 1 = 1 THEN NULL; END IF; END;", "unsupported construct: PL/SQL IF"},
        {"INSERT INTO T (X) VALUES (1) RETURNING X INTO :Y", "unsupported construct: RETURNING"},
        {"ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'", "unsupported construct: ALTER statement"},
        {"SELECT VORAN.SET_NLS_PARAMETERS() FROM DUAL", "VORAN.SET_NLS_PARAMETERS is a procedure"},
        {"SELECT SUBSTR('a') FROM DUAL", "wrong number of arguments for SUBSTR"},
        {"SELECT FROM DUAL", "syntax error"},
        {"SELECT 'abc FROM DUAL", "unterminated string literal"},
        {"", "empty statement"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        // A plain EXPECT_THROW could not look at the message, hence the explicit try and catch.
        try {
            translator->translate(QString::fromUtf8(c.sql));
            // Reached only when translate() did not throw. The failure is not fatal, so the
            // remaining statements are still tried.
            ADD_FAILURE() << "translated";
        } catch (const TranslationError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.message))) << e.what();
        }
    }
}

TEST_F(TranslatorTest, NestingBeyondTheLimitIsAnErrorNotACrash)
{
    // 2000 balanced pairs are valid SQL, so the error has to come from the depth limit, raised
    // before recursion can exhaust the stack.
    const QString deep =
        QStringLiteral("SELECT ") + QString(2000, u'(') + u'1' + QString(2000, u')') + QStringLiteral(" FROM DUAL");
    EXPECT_THROW(translator->translate(deep), TranslationError);
    // parentheses that may or may not open sub-queries are tried once, not once per path
    const QString open = QString(60, u'(');
    // Three runs of 60 parentheses that are never closed. If the parser tried two readings at each
    // one, a single run could cost up to 2^60 attempts, and the test would hang rather than fail.
    const QString tangled = QStringLiteral("SELECT ") + open + QStringLiteral("SELECT ") + open
        + QStringLiteral("SELECT ") + open + QStringLiteral("1 FROM DUAL");
    EXPECT_THROW(translator->translate(tangled), TranslationError);
    // The limit must leave room for ordinary nesting: 40 levels still translate and run.
    const QString ok =
        QStringLiteral("SELECT ") + QString(40, u'(') + u'1' + QString(40, u')') + QStringLiteral(" FROM DUAL");
    EXPECT_EQ(run(ok), QStringList{"1"});
}

TEST_F(TranslatorTest, BindNamesAreUpperCaseWhateverTheirCase)
{
    // Four uses of two binds, with VALOR written in three different ways.
    const QString sql = QStringLiteral("SELECT :Valor, :valor + 1, :OUTRO || 'x' FROM DUAL WHERE :vAlOr > 0");
    auto t = translator->translate(sql);
    // Each bind is listed once, in order of first use, however often and in whatever case it
    // appears.
    EXPECT_EQ(t->params, (QStringList{"VALOR", "OUTRO"}));
    // The search is case-sensitive, so it proves that the name was rewritten inside the SQL text
    // too and not only in params.
    EXPECT_FALSE(QString::fromUtf8(t->sql).contains(QLatin1StringView(":Valor")));
    // With VALOR = 2 and OUTRO = y the columns are 2, 2 + 1 = 3 and 'y' || 'x'. The WHERE clause
    // uses the same value, so a third spelling left unbound would lose the row.
    EXPECT_EQ(run(sql, {{"VALOR", 2}, {"OUTRO", QStringLiteral("y")}}), QStringList{"2|3|'yx'"});
}

TEST_F(TranslatorTest, CachesTheTranslationOfEachStatementText)
{
    const QString sql = QStringLiteral("SELECT SIGLA FROM VORAN_PEC.DESTINO_ABATE");
    // Kept in a variable so that the translation stays alive; an equal address below can then not
    // be a freed one used again.
    auto first = translator->translate(sql);
    EXPECT_EQ(translator->translate(sql).get(), first.get());
    // The key is the exact text: one trailing space is enough to make another entry.
    EXPECT_NE(translator->translate(sql + u' ').get(), first.get());
    // The same refusal is asked for twice, because a failed translation must not leave something
    // in the cache that the second call would return as a success.
    EXPECT_THROW(translator->translate(QStringLiteral("SELECT ROWNUM FROM DUAL")), TranslationError);
    EXPECT_THROW(translator->translate(QStringLiteral("SELECT ROWNUM FROM DUAL")), TranslationError);
}

TEST_F(TranslatorTest, ColumnsCarryOraclesNames)
{
    // One column for each naming rule: plain column, unquoted alias, expression, quoted alias,
    // function call, literal and a package function called without parentheses.
    const QString sql = QStringLiteral(
        "SELECT l.sequencia, l.sequencia seq, count(1) over (), d.descricao \"Descrição\", nvl(l.obs, 'x'), "
        "l.peso As \"Peso kg\", 'abc', voran.pkg_voran.get_empresa "
        "FROM voran_pec.lote_abate l join voran_pec.destino_abate d on d.id_destino_abate = l.id_destino_abate");
    // A plain column loses its qualifier and an unquoted alias goes to upper case, while a quoted
    // alias keeps its spelling. An expression is named by its own text without spaces and in upper
    // case, literals included: nvl(l.obs, 'x') becomes NVL(L.OBS,'X').
    const QStringList expected = {"SEQUENCIA",      "SEQ",     "COUNT(1)OVER()", "Descrição",
                                  "NVL(L.OBS,'X')", "Peso kg", "'ABC'",          "VORAN.PKG_VORAN.GET_EMPRESA"};
    auto t = translator->translate(sql);
    EXPECT_EQ(t->kind, Translation::Kind::Query);
    EXPECT_EQ(t->columnNames, expected);
    // The names must also be those the executed statement reports, not only those listed in the
    // translation.
    EXPECT_EQ(sqliteColumnNames(sql), expected);

    // with a star Oracle's names come from the sources, which SQLite names alike
    const QString star =
        QStringLiteral("SELECT T.*, 1 n FROM (SELECT sigla \"Sigla\", prioridade FROM voran_pec.destino_abate) T");
    // An empty list means that the translator names nothing itself and the names are to be taken
    // from SQLite.
    EXPECT_TRUE(translator->translate(star)->columnNames.isEmpty());
    // The quoted "Sigla" keeps its case through the star, whereas the unquoted prioridade and n
    // come out in upper case.
    EXPECT_EQ(sqliteColumnNames(star), (QStringList{"Sigla", "PRIORIDADE", "N"}));
}

TEST_F(TranslatorTest, DmlWritesWithOraclesMeaning)
{
    // The '' for CARACTER is deliberate: Oracle treats an empty string as NULL, and the row read
    // back below must show NULL.
    const QString insert = QStringLiteral(
        "insert into voran.clausula_in (chave, numero, caracter, data) values (:chave, :numero, '', :data)");
    EXPECT_EQ(translator->translate(insert)->kind, Translation::Kind::Dml);
    // The date is bound without a time and is stored as text with midnight added.
    run(insert, {{"CHAVE", 9}, {"NUMERO", 42}, {"DATA", QDate(2024, 3, 5)}});
    run(QStringLiteral("INSERT INTO VORAN.CLAUSULA_IN (CHAVE, CARACTER) SELECT 9, SIGLA FROM VORAN_PEC.DESTINO_ABATE "
                       "WHERE PRIORIDADE = 2"));
    // The row with 42 comes before the one without a number because Oracle sorts NULL last in
    // ascending order, while SQLite by default puts it first.
    EXPECT_EQ(run(QStringLiteral("SELECT NUMERO, CARACTER, DATA FROM VORAN.CLAUSULA_IN WHERE CHAVE = 9 ORDER BY 1")),
              (QStringList{"42|NULL|'2024-03-05 00:00:00'", "NULL|'CHI'|NULL"}));

    // SQLite takes no qualifier on the left side of SET, so C.NUMERO must lose its alias there but
    // may keep it on the right. Only the row with a number matches, and 42 becomes 43.
    run(QStringLiteral("UPDATE VORAN.CLAUSULA_IN C SET C.NUMERO = C.NUMERO + 1, CARACTER = 'x' WHERE C.CHAVE = 9 AND "
                       "C.NUMERO IS NOT NULL"));
    // The bare table name serves as qualifier although the table was named with its schema. This
    // reaches only the row whose NUMERO is still NULL.
    run(QStringLiteral("UPDATE VORAN.CLAUSULA_IN SET NUMERO = 0 WHERE CLAUSULA_IN.CHAVE = 9 AND NUMERO IS NULL"));
    EXPECT_EQ(run(QStringLiteral("SELECT NUMERO, CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = 9 ORDER BY 1")),
              (QStringList{"0|'CHI'", "43|'x'"}));

    const QString remove = QStringLiteral("DELETE FROM voran.clausula_in WHERE chave = :chave");
    EXPECT_EQ(translator->translate(remove)->kind, Translation::Kind::Dml);
    run(remove, {{"chave", 9}});
    // Oracle allows DELETE without FROM and with an alias; SQLite requires the FROM.
    run(QStringLiteral("DELETE VORAN.CLAUSULA_IN C WHERE C.CHAVE = 3"));
    EXPECT_EQ(run(QStringLiteral("SELECT COUNT(*) FROM VORAN.CLAUSULA_IN WHERE CHAVE IN (3, 9)")), QStringList{"0"});
}

TEST_F(TranslatorTest, AnonymousBlocksCallTheirProcedures)
{
    // The call has neither parentheses nor arguments, and the block spans several lines.
    const QString block = QStringLiteral("begin\n   voran.set_nls_parameters;\nend;");
    auto t = translator->translate(block);
    EXPECT_EQ(t->kind, Translation::Kind::Call);
    run(block);
    run(QStringLiteral("BEGIN VORAN.SET_NLS_PARAMETERS(); VORAN.SET_NLS_PARAMETERS; END;"));
    // One call from the first block and two from the second. Translating the block above must not
    // call anything, or the count would be higher.
    EXPECT_EQ(nlsCalls, 3);

    // Arguments may be binds or expressions: 'p' || 1 reaches the procedure as p1.
    run(QStringLiteral("BEGIN SYS.SET_ROLE(:papel, 'p' || 1); END;"), {{"PAPEL", QStringLiteral("R")}});
    run(QStringLiteral("CALL SYS.SET_ROLE('S', NULL)"));
    // The NULL password arrives as nothing after the slash.
    EXPECT_EQ(roleCalls, (QStringList{"R/p1", "S/"}));

    // An unknown procedure is refused during translation, before any part of the block runs.
    EXPECT_THROW(translator->translate(QStringLiteral("BEGIN VORAN.NAO_EXISTE; END;")), TranslationError);
}

TEST_F(TranslatorTest, SetRoleCallsSysSetRoleAndNeverShowsThePassword)
{
    auto t = translator->translate(QStringLiteral("SET ROLE voran_app IDENTIFIED BY \"S3cr3t! x\""));
    EXPECT_EQ(t->kind, Translation::Kind::Call);
    run(QStringLiteral("SET ROLE voran_app IDENTIFIED BY \"S3cr3t! x\""));
    // A quoted role keeps its case, an unquoted one goes to upper case. The unquoted password
    // keeps its case as well, and the closing semicolon is not part of it.
    run(QStringLiteral("set role \"Leitor\" identified by Segredo9;"));
    // The quote inside the bound value shows that it travels as a value and is not pasted into the
    // SQL text.
    run(QStringLiteral("SET ROLE VORAN_APP IDENTIFIED BY :SENHA"), {{"SENHA", QStringLiteral("b'ound")}});
    run(QStringLiteral("SET ROLE VORAN_APP"));
    EXPECT_EQ(roleCalls, (QStringList{"VORAN_APP/S3cr3t! x", "Leitor/Segredo9", "VORAN_APP/b'ound", "VORAN_APP/"}));

    // Malformed in four ways: an extra word, an unclosed quote, a missing BY and a stray
    // character. Error texts often quote the offending input, which here would include the
    // password.
    for (const char *bad :
         {"SET ROLE VORAN_APP IDENTIFIED BY Segredo9 extra", "SET ROLE VORAN_APP IDENTIFIED BY \"Segredo9",
          "SET ROLE VORAN_APP IDENTIFIED Segredo9", "SET ROLE VORAN_APP IDENTIFIED BY Segredo9!"}) {
        SCOPED_TRACE(bad);
        try {
            translator->translate(QString::fromUtf8(bad));
            ADD_FAILURE() << "translated";
        } catch (const TranslationError &e) {
            // Only the beginning of the password is searched for, so a message that quotes part of
            // it fails too.
            EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QLatin1StringView("Segredo"))) << e.what();
        }
    }

    // A catalog with the core functions alone has no SYS.SET_ROLE, which SET ROLE is turned into.
    // The refusal must name the absent function and still leave the password out.
    FunctionCatalog bare;
    addCoreFunctions(bare, &session);
    try {
        Translator(bare).translate(QStringLiteral("SET ROLE VORAN_APP IDENTIFIED BY Segredo9"));
        ADD_FAILURE() << "translated without SYS.SET_ROLE";
    } catch (const TranslationError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1StringView("SYS.SET_ROLE"))) << e.what();
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QLatin1StringView("Segredo"))) << e.what();
    }
}

// The reports' own statements all translate, with the package functions the suite provides.
TEST(ReportStatements, AllTranslate)
{
    const QByteArray root = qgetenv("VORAN_SOURCE_DIR");
    if (root.isEmpty())
        GTEST_SKIP() << "VORAN_SOURCE_DIR not set";
    // Declared before the catalog that receives its address, and the catalog before the
    // translator, so each is destroyed after whatever refers to it.
    Session session;
    FunctionCatalog catalog;
    addCoreFunctions(catalog, &session);
    for (const char *name :
         {"VORAN.PKG_VORAN.GET_EMPRESA", "VORAN.PERMISSAO_EMPRESA", "VORAN.DIFERENCA_DATA_HORA", "VORAN.HORAS",
          "VORAN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO",
          "VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA", "VORAN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO",
          "VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL",
          "VORAN_PEC.PKG_HISTORICO_ANOMALIA.CONCAT_ANOMALIAS_MAIOR_Q_PONTO",
          "VORAN_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE", "VORAN_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE"}) {
        FunctionDef def;
        def.oracleName = QString::fromLatin1(name);
        def.maxArgs = -1;
        // Lets GET_EMPRESA be written as a bare name, which would otherwise look like a column.
        def.callableWithoutParens = def.oracleName.endsWith(QLatin1StringView("GET_EMPRESA"));
        // Returning NULL is enough because nothing is executed in this test.
        def.impl = [](sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_null(ctx); };
        catalog.add(def);
    }
    Translator translator(catalog);
    int count = 0;
    for (const char *report : {"r08", "r10"}) {
        QDir dir(QString::fromUtf8(root) + QStringLiteral("/src/reports/") + QLatin1StringView(report)
                 + QStringLiteral("/sql"));
        // A missing folder gives an empty list, not an error; the count after the loops takes care
        // of that.
        for (const QString &file : dir.entryList({QStringLiteral("*.sql")}, QDir::Files)) {
            SCOPED_TRACE(file.toStdString());
            QFile f(dir.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString sql = QString::fromUtf8(f.readAll());
            try {
                auto t = translator.translate(sql);
                EXPECT_EQ(t->kind, Translation::Kind::Query);
                // the program tag reaches the database
                const qsizetype tag = sql.indexOf(QLatin1StringView("/*PRG#"));
                if (tag >= 0) {
                    EXPECT_TRUE(QString::fromUtf8(t->sql).contains(sql.mid(tag, sql.indexOf(u'/', tag + 2) - tag + 1)));
                }
            } catch (const TranslationError &e) {
                ADD_FAILURE() << e.what();
            }
            // Files that failed to translate count as well, so zero means that no file was found.
            ++count;
        }
    }
    // Reported as skipped, because a run that checked nothing should not look like a pass.
    if (count == 0)
        GTEST_SKIP() << "no report statements found";
}

} // namespace
} // namespace voran::oradialect::test
