// Oracle statements and the rows Oracle gives for them, run through the dialect on SQLite.
#include "dialectfixture.h"

#include <QDate>

namespace voran::oradialect::test {
namespace {

// One statement with the rows it must give. A row is one string: the columns joined by '|', text
// in single quotes, numbers bare with a decimal point, and NULL as the bare word. Dates show as
// quoted text with the time part, so TRUNC(DATA) reads '2024-03-06 00:00:00'. The quotes tell
// types apart: TO_NUMBER('1,5') expects 1.5, while TO_CHAR(1.5) expects '1,5' with the session's
// comma.
struct Case
{
    // Shown in the failure trace. All cases run inside a single test, so this is what tells one
    // failing case from another.
    const char *name;
    // Held as UTF-8 bytes and decoded with fromUtf8 before running. The accented literals depend
    // on that: LENGTH('ação') must give 4 characters, not the 6 bytes the word takes.
    const char *sql;
    // Compared element by element, so order counts and a statement giving several rows needs an
    // ORDER BY that settles it. An empty list means no rows at all, as for DUAL with a false
    // condition, and differs from {"NULL"}, which is one row holding NULL.
    QStringList rows;
    // Empty by default, so a case without binds ends after its rows. The keys below are in upper
    // case although the statements write :data_abate, :Dest and :obs, which is how the lookup in
    // any case gets tested. A null QString stands for Oracle's empty text: ":obs IS NULL" is then
    // true for all three lots, hence the count of 3.
    Binds binds = {};
};

// The expected rows rest on the fixture's data, and several cases count or list whole tables, so a
// changed or added fixture row shifts many of them. LOTE_ABATE has lots 1, 2 and 3 with
// ID_DESTINO_ABATE 10, NULL and 20, PESO 250.5, 300 and NULL, and OBS 'primeiro', NULL and
// 'Çedilha'. Lots 1 and 2 fall on 5 March 2024, lot 3 on 6 March at 14:30. The NULLs carry weight:
// ROW_NUMBER ordered by ID_DESTINO_ABATE numbers the lots 1, 3, 2, because the NULL of lot 2 sorts
// last.
const Case kCases[] = {
    // tables, package functions, DUAL, USER
    {"schema table with alias", "select l.sequencia from voran_pec.lote_abate l where l.id_lote_abate = 1", {"1"}},
    {"schema table qualified by its bare name",
     "SELECT LOTE_ABATE.SEQUENCIA, VORAN_PEC.LOTE_ABATE.ID_LOTE_ABATE FROM VORAN_PEC.LOTE_ABATE WHERE "
     "LOTE_ABATE.ID_LOTE_ABATE = 2",
     {"2|2"}},
    {"unqualified table", "SELECT COUNT(*) FROM item", {"4"}},
    {"package function with and without parentheses",
     "SELECT VORAN.PKG_VORAN.GET_EMPRESA, voran.pkg_voran.get_empresa() FROM DUAL",
     {"7|7"}},
    {"schema function", "SELECT VORAN.PERMISSAO_EMPRESA(7), VORAN.PERMISSAO_EMPRESA(8) FROM DUAL", {"1|0"}},
    {"package function inside DECODE", "SELECT DECODE(7, VORAN.PKG_VORAN.Get_Empresa, 1, 2) FROM DUAL", {"1"}},
    {"package function per row",
     "SELECT SUBSTR(VORAN_PEC.PKG_LOTE_ABATE.DESCRICAO(ID_LOTE_ABATE), 1, 5) FROM VORAN_PEC.LOTE_ABATE ORDER BY 1",
     {"'D1'", "'D2'", "'D3'"}},
    {"DUAL and its column", "SELECT 1, DUMMY FROM DUAL", {"1|'X'"}},
    {"all of DUAL", "SELECT * FROM SYS.DUAL", {"'X'"}},
    {"DUAL with a false condition",
     "SELECT 'GRAX' FROM DUAL WHERE 'GRAX' IN (SELECT CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = 7)",
     {}},
    {"USER", "SELECT USER, TRIM(USER) FROM DUAL", {"'RELATORIO'|'RELATORIO'"}},

    // NVL, NVL2, DECODE
    {"NVL",
     "SELECT NVL(OBS, 'sem'), NVL(ID_DESTINO_ABATE, 0) FROM VORAN_PEC.LOTE_ABATE ORDER BY ID_LOTE_ABATE",
     {"'primeiro'|10", "'sem'|0", "'Çedilha'|20"}},
    {"NVL2",
     "SELECT NVL2(OBS, 'tem', 'não tem') FROM VORAN_PEC.LOTE_ABATE ORDER BY ID_LOTE_ABATE",
     {"'tem'", "'não tem'", "'tem'"}},
    {"DECODE matches NULL with NULL",
     "SELECT DECODE(ID_DESTINO_ABATE, NULL, 'nulo', 10, 'dez', 'outro') FROM VORAN_PEC.LOTE_ABATE ORDER BY "
     "ID_LOTE_ABATE",
     {"'dez'", "'nulo'", "'outro'"}},
    {"DECODE without default gives NULL",
     "SELECT DECODE(ID_DESTINO_ABATE, 10, 'dez') FROM VORAN_PEC.LOTE_ABATE ORDER BY ID_LOTE_ABATE",
     {"'dez'", "NULL", "NULL"}},
    {"DECODE against column values",
     "SELECT DECODE(L.ID_DESTINO_ABATE, D.ID_DESTINO_ABATE, 'igual', 'diferente') FROM VORAN_PEC.LOTE_ABATE L, "
     "VORAN_PEC.DESTINO_ABATE D WHERE D.ID_DESTINO_ABATE = 10 ORDER BY L.ID_LOTE_ABATE",
     {"'igual'", "'diferente'", "'diferente'"}},
    {"DECODE of NULL and of ''",
     "SELECT DECODE(NULL, NULL, 'sim', 'não'), DECODE('', NULL, 'sim') FROM DUAL",
     {"'sim'|'sim'"}},

    // SUBSTR, TRIM, UPPER, LOWER, REPLACE, LENGTH
    {"SUBSTR positions",
     "SELECT SUBSTR('abcdef', 0, 2), SUBSTR('abcdef', 1, 2), SUBSTR('abcdef', -3), SUBSTR('abcdef', -3, 2), "
     "SUBSTR('abcdef', 3) FROM DUAL",
     {"'ab'|'ab'|'def'|'de'|'cdef'"}},
    {"SUBSTR giving NULL",
     "SELECT SUBSTR('abcdef', 2, 0), SUBSTR('abcdef', 10), SUBSTR('abcdef', -10, 2), SUBSTR('abc', 2, -1), "
     "SUBSTR(NULL, 1) FROM DUAL",
     {"NULL|NULL|NULL|NULL|NULL"}},
    {"SUBSTR of columns",
     "SELECT SUBSTR(OBS, 0, 3), SUBSTR(OBS, -3), SUBSTR(OBS, 1, 2) FROM VORAN_PEC.LOTE_ABATE WHERE OBS IS NOT NULL "
     "ORDER BY ID_LOTE_ABATE",
     {"'pri'|'iro'|'pr'", "'Çed'|'lha'|'Çe'"}},
    {"SUBSTR of numbers",
     "SELECT SUBSTR(12345, 2, 2), SUBSTR(PESO, 1, 5) FROM VORAN_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1",
     {"'23'|'250,5'"}},
    {"TRIM, LTRIM, RTRIM",
     "SELECT TRIM('  a b  '), TRIM('   '), LTRIM('xxaxx', 'x'), RTRIM('a   '), TRIM(LEADING '0' FROM '0070'), "
     "TRIM(TRAILING '0' FROM '0070'), TRIM(BOTH 'x' FROM 'xax') FROM DUAL",
     {"'a b'|NULL|'axx'|'a'|'70'|'007'|'a'"}},
    {"TRIM of columns",
     "SELECT TRIM(OBS), LTRIM(OBS, 'pr') FROM VORAN_PEC.LOTE_ABATE ORDER BY ID_LOTE_ABATE",
     {"'primeiro'|'imeiro'", "NULL|NULL", "'Çedilha'|'Çedilha'"}},
    {"UPPER and LOWER over Unicode",
     "SELECT UPPER('ação'), LOWER('ÇÃO É'), UPPER(OBS) FROM VORAN_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 3",
     {"'AÇÃO'|'ção é'|'ÇEDILHA'"}},
    {"REPLACE with Oracle's NULL rules",
     "SELECT REPLACE('a-b-c', '-'), REPLACE('a-b', '-', NULL), REPLACE('abc', NULL, 'x'), REPLACE('--', '-'), "
     "REPLACE(OBS, 'i'), REPLACE(OBS, 'i', SIGLA), REPLACE(OBS, NULL, 'x') FROM VORAN_PEC.LOTE_ABATE L "
     "JOIN VORAN_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE WHERE L.ID_LOTE_ABATE = 1",
     {"'abc'|'ab'|'abc'|NULL|'prmero'|'prUEmeUEro'|'primeiro'"}},
    {"LENGTH with Oracle's NULL rules",
     "SELECT LENGTH(''), LENGTH('ação'), LENGTH(OBS), LENGTH(PESO), LENGTH(12.50) FROM VORAN_PEC.LOTE_ABATE WHERE "
     "ID_LOTE_ABATE = 1",
     {"NULL|4|8|5|4"}},

    // TO_CHAR, TO_NUMBER, TO_DATE under a session with decimal comma and group dot
    {"TO_CHAR sign position and leading zeros",
     "SELECT TO_CHAR(5, '00'), TO_CHAR(-5, '00'), TO_CHAR(-5, '999'), TO_CHAR(0, '999'), TO_CHAR(123, '99') FROM DUAL",
     {"' 05'|'-05'|'  -5'|'   0'|'###'"}},
    {"TO_CHAR with FM and the session's NLS characters",
     "SELECT TO_CHAR(5.8, 'FM999G999G999D90'), TO_CHAR(24.5, 'FM999900D00'), TO_CHAR(1234567.891, 'FM999G999G999D90'), "
     "TO_CHAR(0.5, 'FM990D00'), TO_CHAR(5, 'FM999D99') FROM DUAL",
     {"'5,80'|'24,50'|'1.234.567,89'|'0,50'|'5,'"}},
    {"TO_CHAR with literal separators and G/D",
     "SELECT TO_CHAR(1234.5, '9,999.99'), TO_CHAR(1234.5, '99G999D99'), TO_CHAR(-1234.5, 'FM9G999D9') FROM DUAL",
     {"' 1,234.50'|'  1.234,50'|'-1.234,5'"}},
    {"TO_CHAR rounds half away from zero",
     "SELECT TO_CHAR(2.345, 'FM0D00'), TO_CHAR(-2.345, 'FM0D00'), TO_CHAR(9.999, '9D99') FROM DUAL",
     {"'2,35'|'-2,35'|'#####'"}},
    {"TO_CHAR of numbers without a model",
     "SELECT TO_CHAR(1.5), TO_CHAR(0.5), TO_CHAR(2), TO_CHAR(-0.25), TO_CHAR(PESO) FROM VORAN_PEC.LOTE_ABATE WHERE "
     "ID_LOTE_ABATE = 1",
     {"'1,5'|',5'|'2'|'-,25'|'250,5'"}},
    {"TO_CHAR of a column with a model",
     "SELECT SIGLA, TO_CHAR(LIMITE_PH, 'FM999G999G999D90') FROM VORAN_PEC.DESTINO_ABATE ORDER BY ID_DESTINO_ABATE",
     {"'UE'|'5,80'", "'CHI'|'6,00'", "'HIL'|NULL"}},
    {"TO_CHAR of text is the text",
     "SELECT TO_CHAR('abc'), TO_CHAR(OBS) FROM VORAN_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1",
     {"'abc'|'primeiro'"}},
    {"TO_CHAR of dates",
     "SELECT TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS'), TO_CHAR(DATA, 'DD-MON-YYYY'), TO_CHAR(DATA), TO_CHAR(DATA, "
     "'fmDay, DD Month') "
     "FROM VORAN_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 3",
     {"'06/03/2024 14:30:00'|'06-MAR-2024'|'06/03/2024'|'Wednesday, 6 March'"}},
    {"TO_NUMBER",
     "SELECT TO_NUMBER('1,5'), TO_NUMBER('12'), TO_NUMBER('1.234,5', '9G999D9'), TO_NUMBER(3) FROM DUAL",
     {"1.5|12|1234.5|3"}},
    {"TO_DATE",
     "SELECT TO_DATE('05/03/2024', 'DD/MM/YYYY'), TO_DATE('06-mar-24 14:30', 'DD-MON-RR HH24:MI'), "
     "TO_DATE('05/03/2024') FROM DUAL",
     {"'2024-03-05 00:00:00'|'2024-03-06 14:30:00'|'2024-03-05 00:00:00'"}},

    // || and arithmetic
    {"|| treats NULL as empty text",
     "SELECT 'a' || NULL || 'b', NULL || '', 'x' || OBS FROM VORAN_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 2",
     {"'ab'|NULL|'x'"}},
    {"|| writes numbers as Oracle does",
     "SELECT 'n=' || 2, 'x' || 1.5, 'y' || .5, 'z' || 4/2, SEQUENCIA || ' - ' || PESO FROM VORAN_PEC.LOTE_ABATE WHERE "
     "ID_LOTE_ABATE = 1",
     {"'n=2'|'x1,5'|'y,5'|'z2'|'1 - 250,5'"}},
    {"|| writes dates in the session's format",
     "SELECT 'Abate: ' || DATA FROM VORAN_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1",
     {"'Abate: 05/03/2024'"}},
    {"|| shares its precedence with + and -", "SELECT 1 + 2 || 'x', 'x' || 2 * 3 FROM DUAL", {"'3x'|'x6'"}},
    {"CONCAT", "SELECT CONCAT('a', NULL), CONCAT(1, 2) FROM DUAL", {"'a'|'12'"}},
    {"division never truncates",
     "SELECT 3/2, 4/2, -7/2, PESO/2, SEQUENCIA/2 FROM VORAN_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1",
     {"1.5|2|-3.5|125.25|0.5"}},
    {"arithmetic",
     "SELECT SEQUENCIA * 2 + 1, SEQUENCIA - 0.5, -SEQUENCIA, 2 * 3 FROM VORAN_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 2",
     {"5|1.5|-2|6"}},
    {"date arithmetic counts days",
     "SELECT DATA + 1, DATA - 1, DATA - DATE '2024-03-01', TO_DATE('05/03/2024 12:00', 'DD/MM/YYYY HH24:MI') - DATA "
     "FROM VORAN_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 1",
     {"'2024-03-06 00:00:00'|'2024-03-04 00:00:00'|4|0.5"}},
    {"arithmetic with NULL",
     "SELECT NULL + 1, PESO * 2, PESO / 2 FROM VORAN_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 3",
     {"NULL|NULL|NULL"}},
    {"TRUNC, ROUND and MOD",
     "SELECT TRUNC(2.789, 2), ROUND(2.785, 2), ROUND(-2.5), TRUNC(-2.5), MOD(7, 3), MOD(-7, 3), MOD(7, 0), TRUNC(DATA) "
     "FROM VORAN_PEC.LOTE_ABATE WHERE ID_LOTE_ABATE = 3",
     {"2.78|2.79|-3|-2|1|-1|7|'2024-03-06 00:00:00'"}},
    {"GREATEST, LEAST and COALESCE",
     "SELECT GREATEST(1, 3, 2), LEAST('b', 'a'), GREATEST(1, NULL), COALESCE(NULL, NULL, 'c') FROM DUAL",
     {"3|'a'|NULL|'c'"}},

    // ordering
    {"ascending order puts NULLs last",
     "SELECT ID_DESTINO_ABATE FROM VORAN_PEC.LOTE_ABATE ORDER BY ID_DESTINO_ABATE",
     {"10", "20", "NULL"}},
    {"descending order puts NULLs first",
     "SELECT ID_DESTINO_ABATE FROM VORAN_PEC.LOTE_ABATE ORDER BY ID_DESTINO_ABATE DESC",
     {"NULL", "20", "10"}},
    {"explicit NULLS FIRST is kept",
     "SELECT ID_DESTINO_ABATE FROM VORAN_PEC.LOTE_ABATE ORDER BY ID_DESTINO_ABATE NULLS FIRST",
     {"NULL", "10", "20"}},
    {"NULLs last inside OVER",
     "SELECT ID_LOTE_ABATE, ROW_NUMBER() OVER (ORDER BY ID_DESTINO_ABATE) FROM VORAN_PEC.LOTE_ABATE ORDER BY "
     "ID_LOTE_ABATE",
     {"1|1", "2|3", "3|2"}},
    {"ORDER BY a select-list alias",
     "SELECT SIGLA S, PRIORIDADE P FROM VORAN_PEC.DESTINO_ABATE ORDER BY P DESC",
     {"'HIL'|NULL", "'CHI'|2", "'UE'|1"}},

    // LIKE
    {"LIKE is case-sensitive",
     "SELECT (SELECT COUNT(*) FROM VORAN_PEC.DESTINO_ABATE WHERE DESCRICAO LIKE 'uni%'), "
     "(SELECT COUNT(*) FROM VORAN_PEC.DESTINO_ABATE WHERE DESCRICAO LIKE 'Uni%'), "
     "(SELECT COUNT(*) FROM DUAL WHERE 'ção' LIKE 'Ç%') FROM DUAL",
     {"0|1|0"}},
    {"LIKE with ESCAPE",
     "SELECT CASE WHEN 'a_b' LIKE 'a\\_b' ESCAPE '\\' THEN 1 ELSE 0 END, CASE WHEN 'axb' LIKE 'a\\_b' ESCAPE '\\' THEN "
     "1 ELSE 0 END, "
     "CASE WHEN 'axb' NOT LIKE 'a_b' THEN 1 ELSE 0 END FROM DUAL",
     {"1|0|0"}},

    // analytics and LISTAGG
    {"analytic COUNT, SUM, MAX and MIN",
     "SELECT ID_LOTE_ABATE, COUNT(*) OVER (PARTITION BY DATA), COUNT(1) OVER (), "
     "SUM(SEQUENCIA) OVER (PARTITION BY TRUNC(DATA) ORDER BY ID_LOTE_ABATE), MAX(PESO) OVER (), "
     "MIN(ID_LOTE_ABATE) OVER (PARTITION BY TRUNC(DATA)) FROM VORAN_PEC.LOTE_ABATE ORDER BY 1",
     {"1|2|3|1|300|1", "2|2|3|3|300|1", "3|1|3|3|300|3"}},
    {"analytic count halved",
     "SELECT DISTINCT TRUNC(DATA), (COUNT(*) OVER (PARTITION BY TRUNC(DATA) ORDER BY TRUNC(DATA)))/2 FROM "
     "VORAN_PEC.LOTE_ABATE ORDER BY 1",
     {"'2024-03-05 00:00:00'|1", "'2024-03-06 00:00:00'|0.5"}},
    {"LISTAGG orders its items",
     "SELECT LISTAGG(SIGLA, ', ') WITHIN GROUP (ORDER BY PRIORIDADE DESC) FROM VORAN_PEC.DESTINO_ABATE",
     {"'HIL, CHI, UE'"}},
    {"LISTAGG per group",
     "SELECT GRUPO, LISTAGG(ID, '-') WITHIN GROUP (ORDER BY VALOR) FROM ITEM GROUP BY GRUPO ORDER BY GRUPO",
     {"'a'|'2-1'", "'b'|'3'", "NULL|'4'"}},
    {"LISTAGG leaves NULLs out",
     "SELECT LISTAGG(OBS, ';') WITHIN GROUP (ORDER BY ID_LOTE_ABATE) FROM VORAN_PEC.LOTE_ABATE",
     {"'primeiro;Çedilha'"}},
    {"WM_CONCAT", "SELECT TO_CHAR(WM_CONCAT(NUMERO)) FROM VORAN.CLAUSULA_IN WHERE CHAVE = 5", {"'1'"}},

    // set operations, sub-queries, joins
    {"UNION ALL keeps duplicates",
     "SELECT GRUPO FROM ITEM UNION ALL SELECT 'a' FROM DUAL ORDER BY 1",
     {"'a'", "'a'", "'a'", "'b'", "NULL"}},
    {"UNION", "SELECT GRUPO FROM ITEM UNION SELECT 'c' FROM DUAL ORDER BY 1", {"'a'", "'b'", "'c'", "NULL"}},
    {"MINUS", "SELECT GRUPO FROM ITEM MINUS SELECT 'a' FROM DUAL ORDER BY 1", {"'b'", "NULL"}},
    {"INTERSECT", "SELECT GRUPO FROM ITEM INTERSECT SELECT 'b' FROM DUAL", {"'b'"}},
    {"parenthesised set members",
     "(SELECT 1 FROM DUAL) UNION ALL (SELECT 2 FROM DUAL UNION ALL SELECT 3 FROM DUAL) ORDER BY 1",
     {"1", "2", "3"}},
    {"EXISTS",
     "SELECT L.ID_LOTE_ABATE FROM VORAN_PEC.LOTE_ABATE L WHERE EXISTS (SELECT 1 FROM VORAN_PEC.DESTINO_ABATE D "
     "WHERE D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE) ORDER BY 1",
     {"1", "3"}},
    {"NOT EXISTS",
     "SELECT L.ID_LOTE_ABATE FROM VORAN_PEC.LOTE_ABATE L WHERE NOT EXISTS (SELECT 1 FROM VORAN_PEC.DESTINO_ABATE D "
     "WHERE D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE)",
     {"2"}},
    {"IN sub-query",
     "SELECT SIGLA FROM VORAN_PEC.DESTINO_ABATE WHERE SIGLA IN (SELECT CARACTER FROM VORAN.CLAUSULA_IN WHERE CHAVE = "
     "3)",
     {"'UE'"}},
    {"NOT IN with a NULL in the list selects nothing",
     "SELECT (SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE WHERE SEQUENCIA NOT IN (SELECT NUMERO FROM VORAN.CLAUSULA_IN "
     "WHERE CHAVE = 5)), "
     "(SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE WHERE SEQUENCIA NOT IN (SELECT NUMERO FROM VORAN.CLAUSULA_IN WHERE "
     "CHAVE = 4)) FROM DUAL",
     {"0|2"}},
    {"IN list with ''", "SELECT COUNT(*) FROM ITEM WHERE GRUPO IN ('a', 'b', '')", {"3"}},
    {"DISTINCT t.*",
     "SELECT DISTINCT T.* FROM (SELECT TRUNC(DATA) DIA FROM VORAN_PEC.LOTE_ABATE) T ORDER BY 1",
     {"'2024-03-05 00:00:00'", "'2024-03-06 00:00:00'"}},
    {"CASE",
     "SELECT CASE WHEN PESO > 260 THEN 'pesado' WHEN PESO IS NULL THEN 'sem peso' ELSE 'leve' END, "
     "CASE SEQUENCIA WHEN 1 THEN 'um' WHEN 2 THEN 'dois' END FROM VORAN_PEC.LOTE_ABATE ORDER BY ID_LOTE_ABATE",
     {"'leve'|'um'", "'pesado'|'dois'", "'sem peso'|NULL"}},
    {"GROUP BY and HAVING",
     "SELECT GRUPO, SUM(VALOR), COUNT(*) FROM ITEM GROUP BY GRUPO HAVING SUM(VALOR) > 5 ORDER BY GRUPO",
     {"'a'|15|2", "'b'|7|1"}},
    {"scalar sub-query",
     "SELECT (SELECT D.SIGLA FROM VORAN_PEC.DESTINO_ABATE D WHERE D.ID_DESTINO_ABATE = L.ID_DESTINO_ABATE) "
     "FROM VORAN_PEC.LOTE_ABATE L ORDER BY L.ID_LOTE_ABATE",
     {"'UE'", "NULL", "'CHI'"}},
    {"inline view and LEFT OUTER JOIN",
     "SELECT X.ID, D.SIGLA FROM (SELECT ID_LOTE_ABATE ID, ID_DESTINO_ABATE DEST FROM VORAN_PEC.LOTE_ABATE) X "
     "LEFT OUTER JOIN VORAN_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = X.DEST ORDER BY X.ID",
     {"1|'UE'", "2|NULL", "3|'CHI'"}},
    {"INNER JOIN",
     "SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE L INNER JOIN VORAN_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = "
     "L.ID_DESTINO_ABATE",
     {"2"}},
    {"WITH", "WITH X AS (SELECT 1 N FROM DUAL) SELECT N FROM X", {"1"}},
    {"quoted identifiers with accents",
     "SELECT \"Descrição\" FROM (SELECT DESCRICAO \"Descrição\" FROM VORAN_PEC.DESTINO_ABATE WHERE ID_DESTINO_ABATE = "
     "20)",
     {"'China'"}},
    {"unquoted identifiers read as upper case",
     "select x.Sigla from (select sigla from voran_pec.destino_abate) X where x.SIGLA = 'CHI'",
     {"'CHI'"}},
    {"IS NULL and BETWEEN",
     "SELECT COUNT(*), (SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE WHERE SEQUENCIA BETWEEN 2 AND 3), "
     "(SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE WHERE SEQUENCIA NOT BETWEEN 2 AND 3) FROM VORAN_PEC.LOTE_ABATE WHERE "
     "OBS IS NULL",
     {"1|2|1"}},
    {"empty text is NULL",
     "SELECT '', CASE WHEN '' IS NULL THEN 'nulo' END, (SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE WHERE OBS = '') FROM "
     "DUAL",
     {"NULL|'nulo'|0"}},
    {"text compared with a DATE is read in the session's date format",
     "SELECT (SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE WHERE DATA = '05/03/2024'), "
     "(SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE L WHERE L.DATA BETWEEN '05/03/2024' AND '06/03/2024'), "
     "(SELECT COUNT(*) FROM VORAN.CLAUSULA_IN WHERE CARACTER = '05/03/2024') FROM DUAL",
     {"2|2|1"}},
    {"DATE literal", "SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE WHERE DATA = DATE '2024-03-05'", {"2"}},
    {"FETCH FIRST", "SELECT ID FROM ITEM ORDER BY VALOR DESC FETCH FIRST 2 ROWS ONLY", {"1", "3"}},

    // binds
    {"binds in any case; a bound date is midnight of its day",
     "SELECT SEQUENCIA FROM VORAN_PEC.LOTE_ABATE WHERE DATA = :data_abate AND ID_DESTINO_ABATE = :Dest",
     {"1"},
     {{"DATA_ABATE", QDate(2024, 3, 5)}, {"DEST", 10}}},
    {"an empty text bind is NULL",
     "SELECT COUNT(*) FROM VORAN_PEC.LOTE_ABATE WHERE OBS = :OBS OR :obs IS NULL",
     {"3"},
     {{"OBS", QString()}}},
};

// Adds nothing to the fixture; it gives these tests their own suite name. GoogleTest builds a new
// fixture object for each TEST_F.
class Semantics : public DialectFixture
{
};

// Some expected rows need working out before they are changed. TO_CHAR(123, '99') has room for two
// digits plus a sign column, so it overflows to '###'. TO_CHAR(9.999, '9D99') first rounds to
// 10.00, which no longer fits one integer digit, and fills its four model characters plus the sign
// with '#####'. SUBSTR('abcdef', 0, 2) treats position 0 as 1 and gives 'ab', while -3 counts from
// the end and gives 'def'. SEQUENCIA NOT IN a list holding NULL is never true, so that count is 0,
// against 2 for the list without NULL.
TEST_F(Semantics, OracleStatementsGiveOraclesRows)
{
    // The entries are all queries, so a case leaves the tables as it found them and the order of
    // the entries carries no meaning. New cases can go next to related ones.
    for (const Case &c : kCases) {
        // Declared outside the try block on purpose: the trace lasts until the end of the
        // iteration, so it still labels a failure added in the catch handler. Inside the try it
        // would already be gone by then.
        SCOPED_TRACE(c.name);
        // The try sits inside the loop so that a statement that throws costs only its own case.
        // Around the loop, or without it, the first exception would end the test and the later
        // cases would not run.
        try {
            // EXPECT rather than ASSERT, so a mismatch is recorded and the loop goes on. The SQL
            // is streamed as well because the trace holds only the case's name.
            EXPECT_EQ(run(QString::fromUtf8(c.sql), c.binds), c.rows) << c.sql;
        } catch (const std::exception &e) {
            // A throw counts as a failure here, since each entry in kCases must give rows.
            // Statements that are meant to fail belong in RunTimeErrorsAreOraclesErrors.
            ADD_FAILURE() << e.what();
        }
    }
}

// Errors Oracle raises while running: the same texts come back from SQLite.
TEST_F(Semantics, RunTimeErrorsAreOraclesErrors)
{
    // SQLite on its own would let several of these pass: it gives NULL for 1/0 and reads 'a' as 0
    // in 'a' + 1, so the dialect has to raise the error itself. The second entry takes its zero
    // from columns (1 - 1), so the divisor is not a literal that could be spotted beforehand. The
    // LPAD entry joins 3000 + 3000 characters, past Oracle's 4000-byte limit for the result. The
    // last entry expects SQLite's own message: SQLite can read an unknown double-quoted name as a
    // text literal, and here it must fail instead.
    const struct
    {
        // Run without binds, and also used as the trace label, as these entries have no name.
        const char *sql;
        // A part of the message, not the whole of it. Where the bare code such as "ORA-01722" is
        // given, the wording after it is left unchecked; where the text follows the code, both
        // must match.
        const char *error;
    } cases[] = {
        {"SELECT 1/0 FROM DUAL", "ORA-01476: divisor is equal to zero"},
        {"SELECT ID / (SEQUENCIA - SEQUENCIA) FROM (SELECT 1 ID, 1 SEQUENCIA FROM DUAL)", "ORA-01476"},
        {"SELECT TO_CHAR(1, '9Z') FROM DUAL", "ORA-01481: invalid number format model"},
        {"SELECT TO_CHAR(DATA, 'DD/ZZ') FROM VORAN_PEC.LOTE_ABATE", "ORA-01821: date format not recognized"},
        {"SELECT 'a' + 1 FROM DUAL", "ORA-01722: invalid number"},
        {"SELECT TO_NUMBER('1.5') FROM DUAL", "ORA-01722"}, // the session's decimal character is ','
        {"SELECT TO_DATE('31/02/2024', 'DD/MM/YYYY') FROM DUAL", "ORA-01847"},
        {"SELECT DATA + DATA FROM VORAN_PEC.LOTE_ABATE", "ORA-00975"},
        {"SELECT LPAD('x', 3000, 'y') || LPAD('x', 3000, 'y') FROM DUAL", "ORA-01489"},
        {"SELECT \"SIGLAX\" FROM VORAN_PEC.DESTINO_ABATE", "no such column"},
    };
    // The entries do not depend on one another, and a failed expectation does not stop the loop,
    // so one run reports all the messages that differ.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        // contains() accepts extra text around the expected part. The streamed message is
        // evaluated only when the check fails, so the statement runs a second time in that case
        // alone, to show the text that really came back.
        EXPECT_TRUE(failure(QString::fromUtf8(c.sql)).contains(QString::fromUtf8(c.error)))
            << failure(QString::fromUtf8(c.sql)).toStdString();
    }
}

// Runs one query three times while the clock and then the offset change under it. SYSDATE must be
// the session clock plus clockOffsetMs, cut to whole seconds, and must be taken afresh for each
// run even though the SQL text stays the same.
TEST_F(Semantics, SysdateIsTheSessionClockToTheSecond)
{
    // The 750 ms separate cutting from rounding: cut, the time is 23:59:58; rounded, it would be
    // 23:59:59. The late hour lets a small step cross midnight further down.
    QDateTime now(QDate(2024, 3, 5), QTime(23, 59, 58, 750));
    // Captured by reference so that a later assignment to now moves the session's clock without
    // setting it again; a copy would stay at 5 March. The lambda is therefore valid only while
    // this local variable lives, and must not be called after the test body ends.
    session.clock = [&now] { return now; };
    // Three views of the same moment: the DATE itself, its text through a format model, and its
    // day. The first two must read alike, which shows that the fraction is gone from the value and
    // not merely hidden by the format.
    const QString query =
        QStringLiteral("SELECT SYSDATE, TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS'), TRUNC(SYSDATE) FROM DUAL");
    // 23:59:58.750 loses its fraction, and TRUNC takes the time off to leave midnight of 5 March.
    EXPECT_EQ(run(query),
              QStringList{QStringLiteral("'2024-03-05 23:59:58'|'2024-03-05 23:59:58'|'2024-03-05 00:00:00'")});

    // 58.750 s plus 1.500 s makes 60.250 s, so the clock now stands at 00:00:00.250 on 6 March.
    now = now.addMSecs(1500); // the clock moves on between statements, into the next day
    // With the 250 ms cut off, SYSDATE falls exactly on midnight and equals its own TRUNC, so the
    // three columns are the same. A time kept from the first run would still show 5 March.
    EXPECT_EQ(run(query),
              QStringList{QStringLiteral("'2024-03-06 00:00:00'|'2024-03-06 00:00:00'|'2024-03-06 00:00:00'")});

    // Comes to 259,199,000 ms. The qint64 on the first factor makes the whole product 64-bit; in
    // plain int the same expression would overflow from 25 days on, at 2,160,000,000.
    session.clockOffsetMs = qint64(3) * 24 * 3600 * 1000 - 1000; // the server runs three days ahead, less a second
    // 6 March 00:00:00.250 plus three days less a second is 8 March 23:59:59.250. TRUNC has to
    // work on the shifted time: it gives 8 March, whereas the clock's own day is still 6 March.
    EXPECT_EQ(run(query),
              QStringList{QStringLiteral("'2024-03-08 23:59:59'|'2024-03-08 23:59:59'|'2024-03-08 00:00:00'")});
}

// Runs the same SQL text before and after the session's characters change. If they were written
// into the translated statement, or the translation were reused with the old ones, the second run
// would still show commas for decimals.
TEST_F(Semantics, NlsCharactersAreReadWhenTheStatementRuns)
{
    // Covers two separate uses of the characters: G and D in an explicit format model, and the
    // implicit number-to-text conversion made by ||. The second has no model, so 0.25 is written
    // without its leading zero.
    const QString sql = QStringLiteral("SELECT TO_CHAR(1234.5, 'FM9G999D00'), 'v' || 0.25 FROM DUAL");
    // The fixture's starting session has a decimal comma and a group dot. D00 pads 1234.5 to two
    // decimals, and FM drops the blank otherwise kept for the sign.
    EXPECT_EQ(run(sql), QStringList{"'1.234,50'|'v,25'"});
    // Both characters are swapped before the next run. Changing the decimal character alone would
    // leave '.' in both roles, and the result could not show which one was read.
    session.decimalChar = QLatin1Char('.');
    session.groupChar = QLatin1Char(',');
    // Only the separators differ from the first result; the digits, the padding and the missing
    // leading zero stay as they were.
    EXPECT_EQ(run(sql), QStringList{"'1,234.50'|'v.25'"});
}

} // namespace
} // namespace voran::oradialect::test
