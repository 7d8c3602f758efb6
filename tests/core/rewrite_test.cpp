// The rewriting of statements for the product that runs them, and its routing flags:
// tables of statement + configuration -> statement sent + flags, the replace
// operation on its own, the refusals, and the trace lines.
#include "query/rewrite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ketu {
namespace {

// The configuration of one case. An empty list stands for an absent file.
struct Setup {
  // The product the statement is for: 1 in SqlServer(), 4 in As400(), and 2, 3 and 5 in the cases
  // named Oracle, Mysql and Odbc.
  int tipobd = 1;
  // A companion product, 0 for none. A 4 here brings the AS400 rules to a MERKO_ statement even
  // when tipobd is 1 or 2.
  int tipobd1 = 0;
  // The cases vary this only with tipobd 5, where a MERKO_ statement gets the AS400 rules for 3
  // but not for 1 or 2.
  int origen = 1;
  // What takes the place of MERKO_: "PROD." turns MERKO_CLI into PROD.CLI. Empty leaves the prefix
  // to the other rules, and with tipobd 4 the prefix is dropped whatever stands here.
  std::string merko = {};
  // Table names that set hacer_sql when the statement's table is among them; db400ini does the
  // same for hacer_as.
  std::vector<std::string> sqlini = {};
  std::vector<std::string> db400ini = {};
};

// Owns the two lists that config points to. The pointers are set to this object's own members, so
// a copy would still point into the original and must not outlive it.
struct Configured {
  explicit Configured(const Setup& setup) {
    config.tipobd = setup.tipobd;
    config.tipobd1 = setup.tipobd1;
    config.origen = setup.origen;
    config.merko = setup.merko;
    sqlini.entries = setup.sqlini;
    // last is the index of the last entry, not a count: one name gives 0, and an empty list gives
    // -1.
    sqlini.last = static_cast<int>(setup.sqlini.size()) - 1;
    db400ini.entries = setup.db400ini;
    db400ini.last = static_cast<int>(setup.db400ini.size()) - 1;
    config.sqlini = &sqlini;
    config.db400ini = &db400ini;
  }
  RewriteConfig config;
  TableList sqlini, db400ini;
};

// As the exec path calls it: kind and first word taken before any rewriting.
RewriteResult rewrite(const Setup& setup, std::string& sente,
                      const std::function<void(std::string_view)>& trace = {}) {
  // A local is enough because the configuration is needed only until rewrite_statement returns.
  // sente is rewritten in place, so callers pass a string they can compare afterwards.
  Configured configured(setup);
  std::string primera;
  int tipo_sente = classify_statement(sente, &primera);
  return rewrite_statement(configured.config, sente, tipo_sente, primera, trace);
}

Setup As400() {
  return {.tipobd = 4};
}
Setup As400WithSqlList(std::vector<std::string> list) {
  return {.tipobd = 4, .sqlini = list};
}
Setup SqlServer() {
  return {.tipobd = 1};
}

// Expected flags, where a field left out of a case means 0. top is the row limit taken from the
// statement, the other three say how it was recognised or where it is routed.
struct Flags {
  int con_prefijo = 0, hacer_as = 0, hacer_sql = 0, top = 0;
};

struct Case {
  const char* name;
  Setup setup;
  const char* given;
  const char* sent;
  Flags flags;
};

// googletest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct instead of the case name.
std::ostream& operator<<(std::ostream& os, const Case& c) {
  return os << c.name;
}

// One fixture for the five tables of statements below, each instantiated under a prefix of its
// own.
class RewriteCase : public testing::TestWithParam<Case> {};

TEST_P(RewriteCase, SendsRewrittenStatementWithFlags) {
  const Case& c = GetParam();
  std::string sente = c.given;
  RewriteResult result = rewrite(c.setup, sente);
  // A refused statement is left as given, so comparing it with the expected text would only hide
  // the reason; the error is shown instead.
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(sente, c.sent);
  EXPECT_EQ(result.flags.con_prefijo, c.flags.con_prefijo);
  EXPECT_EQ(result.flags.hacer_as, c.flags.hacer_as);
  EXPECT_EQ(result.flags.hacer_sql, c.flags.hacer_sql);
  EXPECT_EQ(result.flags.top, c.flags.top);
}

// The name becomes part of the test's name, so it must be unique within its table and hold only
// letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// Statements as the pages write them, one for each product and list that changes them.
const Case kWorkedExamples[] = {
    {"As400TopIdentityHintConcatInequality",
     As400(),
     "SELECT TOP 10 IDENTI, NOMBRE FROM MERKO_CLIENTES (NOLOCK) WHERE CODIGO != 'A' + 'B'",
     "SELECT RRN(CLIENTES) as IDENTI, NOMBRE FROM CLIENTES  WHERE CODIGO <> 'A' ||'B' FETCH FIRST "
     "10 ROWS only",
     {.hacer_as = 1, .top = 10}},
    {"As400QualifiedPrefixedIdentity",
     As400(),
     "SELECT TOP 5 MERKO_ART.IDENTI, NOMBRE FROM MERKO_ART WHERE A=1",
     "SELECT RRN(ART) as IDENTI, NOMBRE FROM ART WHERE A=1 FETCH FIRST 5 ROWS only",
     {.hacer_as = 1, .top = 5}},
    {"As400PrefixedUpdate",
     As400(),
     "UPDATE MERKO_CLI SET A=1 WHERE IDENTI = 5",
     "UPDATE CLI SET A=1 WHERE RRN(CLI) = 5",
     {.hacer_as = 1}},
    {"As400PrefixedInsertOnlyDialect",
     As400(),
     "INSERT INTO MERKO_CLI (A,B) VALUES ('x' + 'y', 2)",
     "INSERT INTO CLI (A,B) VALUES ('x' ||'y', 2)",
     {.hacer_as = 1}},
    {"As400UnprefixedIdentity",
     As400(),
     "SELECT IDENTI, NOMBRE FROM CLIENTES WHERE IDENTI > 5",
     "SELECT RRN(CLIENTES) as IDENTI, NOMBRE FROM CLIENTES WHERE RRN(CLIENTES) > 5",
     {}},
    {"As400QualifiedIdentityByAlias",
     As400(),
     "SELECT C.IDENTI, C.NOMBRE FROM CLIENTES C",
     "SELECT rrn(C) as IDENTI, C.NOMBRE FROM CLIENTES C",
     {}},
    {"As400UnprefixedDelete",
     As400(),
     "DELETE FROM CLIENTES WHERE IDENTI = 9",
     "DELETE FROM CLIENTES WHERE RRN(CLIENTES) = 9",
     {}},
    {"As400UnprefixedTop",
     As400(),
     "SELECT TOP 3 A FROM CLIENTES ORDER BY A",
     "SELECT A FROM CLIENTES ORDER BY A FETCH FIRST 3 ROWS only",
     {.top = 3}},
    {"As400ViewKeepsIdentity",
     As400(),
     "SELECT IDENTI FROM MERKO_GLM03VW",
     "SELECT IDENTI FROM GLM03VW",
     {.hacer_as = 1}},
    {"SqlListCutsOptimizeFor",
     As400WithSqlList({"CLIENTES"}),
     "SELECT * FROM CLIENTES OPTIMIZE FOR 1 ROWS",
     "SELECT * FROM CLIENTES ",
     {.hacer_sql = 1}},
    {"SqlListRemovesPrefixFirst",
     As400WithSqlList({"PEDIDOS"}),
     "select * from MERKO_PEDIDOS where a=b",
     "select * from PEDIDOS where a=b",
     {.hacer_sql = 1}},
    {"SqlListCatalogueMarker",
     As400WithSqlList({"OTRA"}),
     "SELECT * FROM SYSCOLUMNS_SQL WHERE TBNAME='X'",
     "SELECT * FROM SYSCOLUMNS     WHERE TBNAME='X'",
     {.hacer_sql = 1}},
    {"SqlServerIdentityAlias",
     SqlServer(),
     "SELECT identi, nombre FROM MERKO_CLI WHERE identi = 5",
     "SELECT DAXIDENTI as IDENTI, nombre FROM MERKO_CLI WHERE DAXIDENTI = 5",
     {}},
    {"SqlServerPrefixMapping",
     {.tipobd = 1, .merko = "PROD."},
     "SELECT * FROM MERKO_CLI WHERE X=MERKO_Y.A",
     "SELECT * FROM PROD.CLI WHERE X=PROD.Y.A",
     {}},
    {"SqlServerAs400ListRoutes",
     {.tipobd = 1, .db400ini = {"CLIENTES"}},
     "SELECT A FROM CLIENTES",
     "SELECT A FROM CLIENTES",
     {.hacer_as = 1}},
};
// In the first case four rules meet on one statement. TOP 10 leaves the select list and returns at
// the end as FETCH FIRST 10 ROWS only, IDENTI becomes RRN(CLIENTES) with an alias, != becomes <>,
// and + before a literal becomes ||. MERKO_ and (NOLOCK) are cut without closing the gap, hence
// the two spaces before WHERE. The catalogue marker is blanked instead of cut: _SQL turns into
// four spaces and the statement keeps its length.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, RewriteCase, testing::ValuesIn(kWorkedExamples), CaseName);

// Identity columns: substring matching, the alias/bare/untouched limits, RRN( already
// present, qualifiers.
const Case kIdentity[] = {
    {"SqlServerIdentityIsASubstring",
     SqlServer(),
     "SELECT A FROM MERKO_X WHERE identificador = 1",
     "SELECT A FROM MERKO_X WHERE DAXIDENTIficador = 1",
     {}},
    {"SqlServerDaxidentiKeptOnce",
     SqlServer(),
     "SELECT daxidenti FROM MERKO_X",
     "SELECT DAXIDENTI as IDENTI FROM MERKO_X",
     {}},
    {"SqlServerCompanionAs400UsesAs400Dialect",
     {.tipobd = 1, .tipobd1 = 4},
     "SELECT identi FROM MERKO_T",
     "SELECT RRN(T) as IDENTI FROM T",
     {.hacer_as = 1}},
    // Room enough in the select list: four aliases, three bare, the rest untouched (and
    // the fourth alias keeps its DAXIDENTI name, the renaming being made three times).
    {"UnprefixedAliasLimitsFourThreeThree",
     As400(),
     "SELECT IDENTI, IDENTI, IDENTI, IDENTI, IDENTI, NOMBRE_COMPLETO_DEL_CLIENTE_EN_LA_FICHA FROM "
     "T WHERE IDENTI=1 AND IDENTI=2 AND IDENTI=3",
     "SELECT RRN(T) as IDENTI, RRN(T) as IDENTI, RRN(T) as IDENTI, RRN(T) as DAXIDENTI, RRN(T), "
     "NOMBRE_COMPLETO_DEL_CLIENTE_EN_LA_FICHA FROM T WHERE RRN(T)=1 AND RRN(T)=2 AND IDENTI=3",
     {}},
    {"PrefixedAliasLimitsFourThreeThree",
     As400(),
     "SELECT IDENTI, IDENTI, IDENTI, IDENTI, IDENTI, NOMBRE_COMPLETO_DEL_CLIENTE_EN_LA_FICHA FROM "
     "MERKO_T WHERE IDENTI=1 AND IDENTI=2 AND IDENTI=3",
     "SELECT RRN(T) as IDENTI, RRN(T) as IDENTI, RRN(T) as IDENTI, RRN(T) as DAXIDENTI, RRN(T), "
     "NOMBRE_COMPLETO_DEL_CLIENTE_EN_LA_FICHA FROM T WHERE RRN(T)=1 AND RRN(T)=2 AND IDENTI=3",
     {.hacer_as = 1}},
    // The bound is the FROM clause's offset before any alias was written: each alias
    // pushes the next column further, past it.
    {"AliasBoundNotMovedAsStatementGrows",
     As400(),
     "SELECT IDENTI, IDENTI, IDENTI FROM T",
     "SELECT RRN(T) as IDENTI, RRN(T) as IDENTI, RRN(T) FROM T",
     {}},
    {"PrefixedQualifiedInListAndWhere",
     As400(),
     "SELECT MERKO_ART.IDENTI FROM MERKO_ART WHERE MERKO_ART.IDENTI = 1",
     "SELECT RRN(ART) as IDENTI FROM ART WHERE RRN(ART) = 1",
     {.hacer_as = 1}},
    {"PrefixedLowerCaseIdentityFound",
     As400(),
     "SELECT identi FROM MERKO_T",
     "SELECT RRN(T) as IDENTI FROM T",
     {.hacer_as = 1}},
    {"RrnPresentOnlyHintsInequalityTop",
     As400(),
     "SELECT TOP 2 RRN(T), IDENTI FROM T (NOLOCK) WHERE A != 1",
     "SELECT RRN(T), IDENTI FROM T  WHERE A <> 1 FETCH FIRST 2 ROWS only",
     {.top = 2}},
    {"QualifierAfterComma",
     As400(),
     "SELECT A,C.IDENTI FROM CLIENTES C",
     "SELECT A,rrn(C) as IDENTI FROM CLIENTES C",
     {}},
    {"LowerCaseQualifiedIdentity",
     As400(),
     "SELECT c.identi FROM CLIENTES c",
     "SELECT rrn(c) as IDENTI FROM CLIENTES c",
     {}},
    {"UnprefixedUpdateIdentity",
     As400(),
     "UPDATE CLIENTES SET A=1 WHERE IDENTI = 3",
     "UPDATE CLIENTES SET A=1 WHERE RRN(CLIENTES) = 3",
     {}},
    {"UnprefixedViewKeepsIdentity",
     As400(),
     "SELECT IDENTI FROM GLM03VW",
     "SELECT IDENTI FROM GLM03VW",
     {}},
    {"TableAfterLastOfThreeFroms",
     As400(),
     "SELECT IDENTI FROM A WHERE X IN (SELECT Y FROM B WHERE Z IN (SELECT W FROM C))",
     "SELECT RRN(C))) as IDENTI FROM A WHERE X IN (SELECT Y FROM B WHERE Z IN (SELECT W FROM C))",
     {}},
};
// The growing-statement case in numbers: FROM stands at offset 30 and the three IDENTI at 7, 15
// and 23. An alias adds at least 10 characters, so after two of them the third column has moved to
// 43 or beyond, past the old bound, and gets the bare RRN(T). A statement that already holds RRN(
// keeps its IDENTI untouched but still has its hint, inequality and TOP rewritten.
INSTANTIATE_TEST_SUITE_P(Identity, RewriteCase, testing::ValuesIn(kIdentity), CaseName);

// TOP, hints, concatenation.
const Case kDialect[] = {
    {"TopInsideUpdateLeftAlone",
     As400(),
     "UPDATE T SET A=1 WHERE B IN (SELECT TOP 1 B FROM U)",
     "UPDATE T SET A=1 WHERE B IN (SELECT TOP 1 B FROM U)",
     {}},
    {"TopWithTwoSpaces",
     As400(),
     "SELECT TOP  10 A FROM T",
     "SELECT A FROM T FETCH FIRST 10 ROWS only",
     {.top = 10}},
    {"TopValueBeforeComma",
     As400(),
     "SELECT TOP 5,A FROM T",
     "SELECT,A FROM T FETCH FIRST 5 ROWS only",
     {.top = 5}},
    {"TopLowerCase",
     As400(),
     "select top 7 a from t",
     "select a from t FETCH FIRST 7 ROWS only",
     {.top = 7}},
    {"TopValueWithoutDigits",
     As400(),
     "SELECT TOP (5) A FROM T",
     "SELECT A FROM T FETCH FIRST (5) ROWS only",
     {}},
    // The row limit is the value of the digits n starts with, nothing else.
    {"TopSignedValueGivesNoLimit",
     As400(),
     "SELECT TOP -5 A FROM T",
     "SELECT A FROM T FETCH FIRST -5 ROWS only",
     {}},
    {"TopPlusSignGivesNoLimit",
     As400(),
     "SELECT TOP +5 A FROM T",
     "SELECT A FROM T FETCH FIRST +5 ROWS only",
     {}},
    {"TopTabBeforeValueGivesNoLimit",
     As400(),
     "SELECT TOP \t5 A FROM T",
     "SELECT A FROM T FETCH FIRST \t5 ROWS only",
     {}},
    {"TopTabAfterKeywordIsNoTop", As400(), "SELECT TOP\t5 A FROM T", "SELECT TOP\t5 A FROM T", {}},
    {"TopDigitsThenText",
     As400(),
     "SELECT TOP 5x A FROM T",
     "SELECT A FROM T FETCH FIRST 5x ROWS only",
     {.top = 5}},
    {"TopHugeValueClamped",
     As400(),
     "SELECT TOP 99999999999999999999 A FROM T",
     "SELECT A FROM T FETCH FIRST 99999999999999999999 ROWS only",
     {.top = 2147483647}},
    {"MixedCaseHintUntouched",
     As400(),
     "SELECT A FROM T (NoLock) WHERE B != 1",
     "SELECT A FROM T (NoLock) WHERE B <> 1",
     {}},
    {"LowerCaseHintRemoved",
     As400(),
     "SELECT A FROM T (nolock) , U (updlock)",
     "SELECT A FROM T  , U ",
     {}},
    {"UnprefixedNoConcatenationChange",
     As400(),
     "SELECT 'a' + 'b' FROM T",
     "SELECT 'a' + 'b' FROM T",
     {}},
    {"PrefixedEveryConcatenationForm",
     As400(),
     "SELECT A+'x', 'y'+B, C + 'z', 'w' + D FROM MERKO_T",
     "SELECT A||'x', 'y'||B, C ||'z', 'w'|| D FROM T",
     {.hacer_as = 1}},
};
// The value is copied into FETCH FIRST as written, while flags.top reads only leading digits: 5x
// sends 5x and limits to 5, -5 sends -5 and sets no limit. Digits too large for an int give
// 2147483647 instead of overflowing. Concatenation changes only in statements on a MERKO_ table;
// 'a' + 'b' on a plain table stays.
INSTANTIATE_TEST_SUITE_P(Dialect, RewriteCase, testing::ValuesIn(kDialect), CaseName);

// Which rules act for which product, list and prefix.
const Case kRouting[] = {
    {"OdbcUnprefixedUnchanged",
     {.tipobd = 5},
     "SELECT TOP 3 IDENTI FROM T WHERE A != 1 (NOLOCK)",
     "SELECT TOP 3 IDENTI FROM T WHERE A != 1 (NOLOCK)",
     {}},
    {"OdbcOtherSourcePrefixedGetsAs400Dialect",
     {.tipobd = 5, .origen = 3},
     "SELECT TOP 2 IDENTI FROM MERKO_T",
     "SELECT RRN(T) as IDENTI FROM T FETCH FIRST 2 ROWS only",
     {.hacer_as = 1, .top = 2}},
    {"OdbcSqlServerSourcePrefixedUnchanged",
     {.tipobd = 5, .origen = 1},
     "SELECT TOP 2 IDENTI FROM MERKO_T",
     "SELECT TOP 2 IDENTI FROM MERKO_T",
     {}},
    {"OdbcOracleSourcePrefixedUnchanged",
     {.tipobd = 5, .origen = 2},
     "SELECT A FROM MERKO_T",
     "SELECT A FROM MERKO_T",
     {}},
    {"OdbcCompanionKeepsPrefixFlag",
     {.tipobd = 5, .tipobd1 = 5},
     "SELECT A FROM MERKO_T",
     "SELECT A FROM MERKO_T",
     {.con_prefijo = 1}},
    {"OracleWithAs400Companion",
     {.tipobd = 2, .tipobd1 = 4},
     "SELECT A FROM MERKO_T (NOLOCK)",
     "SELECT A FROM T ",
     {.hacer_as = 1}},
    {"OracleAlone",
     {.tipobd = 2},
     "SELECT TOP 1 A FROM MERKO_T",
     "SELECT TOP 1 A FROM MERKO_T",
     {}},
    {"MysqlAlone", {.tipobd = 3}, "SELECT A FROM T (NOLOCK)", "SELECT A FROM T (NOLOCK)", {}},
    {"SqlListPrefixedTakesUnprefixedRules",
     As400WithSqlList({"OTRA"}),
     "SELECT TOP 3 IDENTI FROM MERKO_CLI",
     "SELECT RRN(CLI) as IDENTI FROM CLI FETCH FIRST 3 ROWS only",
     {.top = 3}},
    {"SqlListRemovesLowerCasePrefix",
     As400WithSqlList({"OTRA"}),
     "SELECT A FROM merko_T",
     "SELECT A FROM T",
     {}},
    {"OptimizeForKeptWhenNotRouted",
     As400WithSqlList({"OTRA"}),
     "SELECT * FROM CLIENTES OPTIMIZE FOR 1 ROWS",
     "SELECT * FROM CLIENTES OPTIMIZE FOR 1 ROWS",
     {}},
    {"SqlListUpdateRoutedNotRewritten",
     As400WithSqlList({"CLIENTES"}),
     "UPDATE CLIENTES SET A=1 WHERE IDENTI != 2",
     "UPDATE CLIENTES SET A=1 WHERE IDENTI != 2",
     {.hacer_sql = 1}},
    {"SqlListFromOnlyForSelect",
     As400WithSqlList({"CLIENTES"}),
     "INSERT INTO OTRA SELECT * FROM CLIENTES",
     "INSERT INTO OTRA SELECT * FROM CLIENTES",
     {}},
    {"As400ListCatalogueMarkerAndDialect",
     {.tipobd = 1, .db400ini = {"OTRA"}},
     "SELECT * FROM SYSCOLUMNS_AS WHERE X != 1",
     "SELECT * FROM SYSCOLUMNS    WHERE X <> 1",
     {.hacer_as = 1}},
    {"As400ListKeepsOptimizeFor",
     {.tipobd = 1, .db400ini = {"CLIENTES"}},
     "SELECT * FROM CLIENTES OPTIMIZE FOR 1 ROWS",
     "SELECT * FROM CLIENTES OPTIMIZE FOR 1 ROWS",
     {.hacer_as = 1}},
    {"As400ListUpdateIdentity",
     {.tipobd = 1, .db400ini = {"CLIENTES"}},
     "UPDATE CLIENTES SET A=1 WHERE IDENTI = 3",
     "UPDATE CLIENTES SET A=1 WHERE RRN(CLIENTES) = 3",
     {.hacer_as = 1}},
    {"As400ListUnlistedUntouched",
     {.tipobd = 1, .db400ini = {"CLIENTES"}},
     "SELECT TOP 1 A FROM OTRA (NOLOCK)",
     "SELECT TOP 1 A FROM OTRA (NOLOCK)",
     {}},
    {"PrefixedColumnUnprefixedTableNotRewritten",
     As400(),
     "SELECT MERKO_A.X FROM B WHERE C != 1",
     "SELECT MERKO_A.X FROM B WHERE C != 1",
     {}},
    {"PrefixedTableInLaterFrom",
     As400(),
     "SELECT A FROM B WHERE X IN (SELECT Y FROM MERKO_C)",
     "SELECT A FROM B WHERE X IN (SELECT Y FROM C)",
     {.hacer_as = 1}},
    {"UpdateTableDecidesOverSubquery",
     As400(),
     "UPDATE B SET A = (SELECT X FROM MERKO_C)",
     "UPDATE B SET A = (SELECT X FROM MERKO_C)",
     {}},
    {"LowerCasePrefixAloneIsUnprefixed",
     As400(),
     "select * from merko_t",
     "select * from merko_t",
     {}},
};
// The table of the statement decides, not any MERKO_ in the text: an UPDATE of B with a subquery
// on MERKO_C is left alone, while for a SELECT a MERKO_ table in a later FROM counts. A configured
// sqlini list takes the prefix off first, so the statement then follows the rules for plain tables
// and hacer_as stays 0. A table found in that list sets hacer_sql, and then even IDENTI and != are
// sent as they came.
INSTANTIATE_TEST_SUITE_P(Routing, RewriteCase, testing::ValuesIn(kRouting), CaseName);

// The prefix mapping: only after a space, = or (, both cases, and a value that leaves a
// new prefix behind it.
const Case kPrefixMapping[] = {
    {"OnlyAfterSpaceEqualsParenthesis",
     {.tipobd = 1, .merko = "PROD."},
     "SELECT * FROM MERKO_A,MERKO_B WHERE (MERKO_C.X=1) AND Y=merko_D.Z",
     "SELECT * FROM PROD.A,MERKO_B WHERE (PROD.C.X=1) AND Y=PROD.D.Z",
     {}},
    {"OdbcMapping",
     {.tipobd = 5, .merko = "dbo."},
     "SELECT A FROM MERKO_T",
     "SELECT A FROM dbo.T",
     {}},
    {"As400IgnoresValue",
     {.tipobd = 4, .merko = "PROD."},
     "SELECT A FROM MERKO_T",
     "SELECT A FROM T",
     {.hacer_as = 1}},
    {"ValueEndingInPlaceCharacter",
     {.tipobd = 1, .merko = "="},
     "SELECT * FROM MERKO_MERKO_T",
     "SELECT * FROM ==T",
     {}},
    {"StartOfStatementStays", {.tipobd = 1, .merko = "P."}, "MERKO_X", "MERKO_X", {}},
};
// The value "=" shows why the mapping must look again after each replacement: " MERKO_MERKO_T"
// becomes " =MERKO_T", where the = just written is itself a place for the prefix, and ends as "
// ==T". A prefix after a comma or at the very start of the text is in none of the three places and
// stays.
INSTANTIATE_TEST_SUITE_P(PrefixMapping, RewriteCase, testing::ValuesIn(kPrefixMapping), CaseName);

// The first word is really the first six characters, upper-cased: SELECTX counts as SELECT, and
// WITH a AS gives "WITH A" with its space. Kinds are 0 for SELECT, 2 for UPDATE and 3 for DELETE;
// INSERT shares 1 with whatever is not recognised, the empty statement included.
TEST(ClassifyStatement, KindAndFirstWordUpperCased) {
  struct {
    const char* sente;
    int kind;
    const char* primera;
  } cases[] = {{"SELECT 1", 0, "SELECT"},
               {"select a", 0, "SELECT"},
               {"Update t", 2, "UPDATE"},
               {"delete from t", 3, "DELETE"},
               {"INSERT INTO t", 1, "INSERT"},
               {"sel", 1, "SEL"},
               {"", 1, ""},
               {"SELECTX", 0, "SELECT"},
               {"WITH a AS", 1, "WITH A"}};
  for (const auto& c : cases) {
    std::string primera;
    EXPECT_EQ(classify_statement(c.sente, &primera), c.kind) << c.sente;
    EXPECT_EQ(primera, c.primera) << c.sente;
  }
}

// The pattern is tried as given first and in lower case only when that finds nothing, so mixed
// case such as (NoLock) is never matched. The return value counts replacements. For the restart
// rule, MERMERKO_KO_X loses the MERKO_ at offset 3, which joins the rest into MERKO_X, and the
// second pass leaves X.
TEST(Reemplaza, FirstOccurrenceCaseFallbackLimitAndAll) {
  struct {
    const char* patron;
    const char* reemplazo;
    const char* texto;
    // limite is the last offset at which a match may begin, and 0 means no limit: with 2, the X of
    // aaX is replaced and the X of aaaX is not. todas repeats the search only when it is 1.
    int limite, todas;
    const char* result;
    int replaced;
  } cases[] = {
      {"ab", "X", "ab ab", 0, 0, "X ab", 1},
      {"AB", "X", "ab AB", 0, 0, "ab X", 1},  // the pattern's own case first
      {"(NOLOCK)", "", "a (nolock) b", 0, 0, "a  b", 1},
      {"(NOLOCK)", "", "a (NoLock) b", 0, 1, "a (NoLock) b", 0},
      {"X", "Y", "aaX", 2, 0, "aaY", 1},           // at the limit
      {"X", "Y", "aaaX", 2, 0, "aaaX", 0},         // beyond it
      {"AB", "X", "ab xxAB", 2, 1, "ab xxAB", 0},  // an upper-case one beyond stops the search
      {"a", "b", "aaa", 0, 2, "baa", 1},           // todas other than 1: the first only
      {"AB", "x", "ab AB ab", 0, 1, "x x x", 3},
      {"+'", "||'", "a+'b+'", 0, 1, "a||'b||'", 2},
      {"MERKO_", "", "MERMERKO_KO_X", 0, 1, "X", 2},  // every pass starts again at the start
      {"A", "AA", "xAy", 0, 1, "xAAy", 1},            // a replacement holding its pattern: once
      {"AB", "xaby", "AB", 0, 1, "xaby", 1},
      {"", "x", "abc", 0, 1, "abc", 0},
  };
  for (const auto& c : cases) {
    std::string texto = c.texto;
    EXPECT_EQ(reemplaza(c.patron, c.reemplazo, texto, c.limite, c.todas), c.replaced)
        << c.patron << " in " << c.texto;
    EXPECT_EQ(texto, c.result) << c.patron << " in " << c.texto;
  }
}

// Each replacement makes a new occurrence where it stands: the text grows to the work
// buffer and no further, and the repeats stop there.
TEST(Reemplaza, ARegrowingReplacementStopsAtTheBuffer) {
  std::string texto = "aabab";
  // The replacement does not contain the pattern in either case, so the rule that replaces only
  // once does not apply. The letters around it do the work: an a before its leading bb, or a b
  // after its closing aa, forms a new ab.
  const std::string grown = "bb" + std::string(200, 'c') + "aa";
  const int n = reemplaza("aB", grown, texto, 0, 1);
  EXPECT_GT(n, 300);
  // Each round swaps 2 characters for 204, a growth of 202. The two bounds below leave one answer:
  // 326 rounds give 65,857 characters, and one more would give 66,059, over the 65,999 allowed.
  EXPECT_EQ(texto.size(), 5 + 202 * static_cast<size_t>(n));
  EXPECT_LE(texto.size(), 65999u);
  EXPECT_GT(texto.size() + 202, 65999u);
}

TEST(Reemplaza, PatternViewIntoTheTextItself) {
  std::string texto = "abc abc";
  // The view shares the text's memory, so the first replacement overwrites the pattern. The second
  // abc is found only if reemplaza keeps its own copy of the pattern before it changes the text.
  std::string_view patron(texto.data(), 3);
  EXPECT_EQ(reemplaza(patron, "x", texto, 0, 1), 2);
  EXPECT_EQ(texto, "x x");
}

// With the value "X MERKO_", " MERKO_T" would become " X MERKO_T", which holds the prefix after a
// space again, and the mapping would never end. A value is refused when MERKO_ or merko_ opens it
// or follows a space, = or ( inside it; other letters before it, a comma or mixed case make it
// harmless.
TEST(RefusePrefixValue, ValuesThatTheMappingWouldFindAgain) {
  for (const char* loops : {" MERKO_", "X MERKO_", "a merko_b", "A=MERKO_", "=merko_", "(MERKO_",
                            "x(merko_", "MERKO_", "merko_X"}) {
    auto why = refuse_prefix_value(loops);
    ASSERT_TRUE(why.has_value()) << loops;
    EXPECT_EQ(*why, std::string("minit_ketu. MERKO_ rechazado: (") + loops +
                        ") contiene su propio patron\n");
  }
  for (const char* fine : {"", "PROD.", "AMERKO_", ",MERKO_", "MERKO", "Merko_", "=", "X (", " "})
    EXPECT_FALSE(refuse_prefix_value(fine).has_value()) << fine;
}

// What refuse_prefix_value lets through always ends, even values built to leave a new
// prefix in front of the rest of the statement.
TEST(RefusePrefixValue, AcceptedValuesEndOnTrickyStatements) {
  // These values can still complete a prefix with the text that follows. With MERK, " MERKO_O_"
  // becomes " MERKO_", is found once more and ends as " MERK". The text shrinks at each such step,
  // so the search runs out; a value that broke this would keep the call from returning.
  for (const char* value : {"=", " ", "(", "X (", "MERK", "X MERK", "A=", "ERKO_"}) {
    ASSERT_FALSE(refuse_prefix_value(value).has_value()) << value;
    std::string sente = "SELECT * FROM MERKO_MERKO_O_ MERKO_O_=MERKO_(merko_ MERKO_";
    RewriteResult result = rewrite({.tipobd = 1, .merko = value}, sente);
    EXPECT_TRUE(result.ok) << value << ": " << result.error;
  }
}

// A statement that must be refused. given is a std::string, unlike in Case, because most of these
// texts are built to a length at run time.
struct Refusal {
  const char* name;
  Setup setup;
  std::string given;
  const char* why;  // part of the error text
};

std::ostream& operator<<(std::ostream& os, const Refusal& r) {
  return os << r.name;
}

class RefusedStatement : public testing::TestWithParam<Refusal> {};

// Refusal is all or nothing: even when rules had already been applied before the limit was hit,
// the caller's statement and the flags show no trace of them.
TEST_P(RefusedStatement, NothingToSendStatementLeftAsGiven) {
  const Refusal& r = GetParam();
  std::string sente = r.given;
  RewriteResult result = rewrite(r.setup, sente);
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.error.find(r.why), std::string::npos) << result.error;
  // Compared inside EXPECT_TRUE so that a failure does not print two texts of up to 30,000
  // characters.
  EXPECT_TRUE(sente == r.given) << "the statement was changed";
  EXPECT_EQ(result.flags.hacer_as, 0);
  EXPECT_EQ(result.flags.top, 0);
}

// size is the length of the whole result, with the filler between head and tail, usually inside a
// quoted literal. head and tail together must not be longer than size, or the subtraction wraps.
std::string Padded(std::string head, size_t size, std::string tail = "") {
  return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

// Each text is within the limit of 29,999 when given, except the first, and passes it through one
// rule. Moving TOP 5 to the end takes 6 characters out and puts 24 in, so 29,990 becomes 30,008;
// the SQL Server alias adds 13 and gives 30,003. The long-name cases are short statements, refused
// because the pattern built from the name is too long.
const Refusal kRefusals[] = {
    {"OverLongBeforeRewriting",
     {.tipobd = 5},
     std::string(30000, 'a'),
     "(30000 caracteres, maximo 29999)"},
    {"TopClauseGrowsPastLimit", As400(), Padded("SELECT TOP 5 A FROM T WHERE B='", 29990, "'"),
     "Sentencia demasiado larga"},
    // The alias adds ten characters once the prefix is gone: 30,000 sent.
    {"AliasGrowsPastLimit", As400(), Padded("SELECT IDENTI FROM MERKO_T WHERE '", 29996, "'"),
     "Sentencia demasiado larga"},
    {"SqlServerIdentityGrowsPastLimit", SqlServer(),
     Padded("SELECT identi FROM MERKO_T WHERE '", 29990, "'"), "Sentencia demasiado larga"},
    {"ConcatenationGrowsPastLimit", As400(),
     [] {
       std::string s = "SELECT A FROM MERKO_T WHERE B=''";
       while (s.size() < 29990) s += "+'";
       return s;
     }(),
     "Sentencia demasiado larga"},
    {"PrefixMappingGrowsPastLimit",
     {.tipobd = 1, .merko = std::string(200, 'P')},
     [] {
       std::string s = "SELECT A FROM";
       while (s.size() < 29000) s += " MERKO_T";
       return s;
     }(),
     "Sentencia demasiado larga"},
    {"TableNameBuildsLongPattern", As400(),
     "SELECT IDENTI FROM MERKO_" + std::string(495, 'T') + " WHERE A=1", "Nombre demasiado largo"},
    {"UnprefixedTableBuildsLongPattern", As400(),
     "SELECT IDENTI FROM " + std::string(495, 'T') + " WHERE A=1", "Nombre demasiado largo"},
    {"QualifierBuildsLongPattern", As400(), "SELECT " + std::string(500, 'Q') + ".IDENTI FROM T",
     "Nombre demasiado largo"},
    {"TopValueBuildsLongPattern", As400(), "SELECT TOP " + std::string(490, '9') + " A FROM T",
     "Nombre demasiado largo"},
    {"SelfFindingPrefixValue",
     {.tipobd = 1, .merko = "X MERKO_"},
     "SELECT A FROM MERKO_T",
     "MERKO_ rechazado"},
    {"PrefixValueStartingWithPrefix",
     {.tipobd = 5, .merko = "MERKO_"},
     "SELECT A FROM MERKO_T",
     "MERKO_ rechazado"},
};
// The same naming as CaseName, written again because the parameter type differs.
INSTANTIATE_TEST_SUITE_P(Refusals, RefusedStatement, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<Refusal>& info) {
                           return info.param.name;
                         });

TEST(StatementLimit, StatementsThatFitAreRewritten) {
  // Moving TOP 5 to the end adds 18 characters: 29,981 becomes exactly 29,999, the longest
  // statement that may be sent.
  std::string sente = Padded("SELECT TOP 5 A FROM T WHERE B='", 29981, "'");
  RewriteResult result = rewrite(As400(), sente);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(sente.size(), 29999u);
  EXPECT_EQ(result.flags.top, 5);

  // At the limit with no rule to apply. One character more is the first case of kRefusals.
  std::string longest(29999, 'a');
  std::string sent = longest;
  EXPECT_TRUE(rewrite({.tipobd = 5}, sent).ok);
  EXPECT_TRUE(sent == longest);

  // A name of 490 characters still fits the patterns built from it; kRefusals has the same
  // statement form with 495.
  std::string name = "SELECT IDENTI FROM MERKO_" + std::string(490, 'T');  // 511 with the alias
  std::string given = name;
  EXPECT_TRUE(rewrite(As400(), given).ok);
}

// Only the statement given and the one sent must fit: a step in between may be longer.
TEST(StatementLimit, LongerOnlyWhileBeingRewritten) {
  // " IDENTI" passes through " RRN(T) as DAXIDENTI" (30,002) before it ends as the alias.
  std::string sente = "SELECT IDENTI, " + std::string(29967, 'A') + " FROM T";
  RewriteResult result = rewrite(As400(), sente);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(sente == "SELECT RRN(T) as IDENTI, " + std::string(29967, 'A') + " FROM T");
  EXPECT_EQ(sente.size(), 29999u);

  // FETCH FIRST is added (30,013) before the prefix and the hint go.
  sente = Padded("SELECT TOP 10 A FROM MERKO_CLIENTES (NOLOCK) WHERE B='", 29995, "'");
  result = rewrite(As400(), sente);
  ASSERT_TRUE(result.ok) << result.error;
  // From 30,013, dropping MERKO_ takes 6 and (NOLOCK) takes 8, which leaves exactly 29,999. A
  // length check after each step would have refused this statement.
  EXPECT_EQ(sente.size(), 29999u);
  EXPECT_TRUE(sente.starts_with("SELECT A FROM CLIENTES  WHERE B='xxx"));
  EXPECT_TRUE(sente.ends_with("' FETCH FIRST 10 ROWS only"));
  EXPECT_EQ(result.flags.top, 10);
  EXPECT_EQ(result.flags.hacer_as, 1);

  // One more character and what would be sent no longer fits.
  const std::string given =
      Padded("SELECT TOP 10 A FROM MERKO_CLIENTES (NOLOCK) WHERE B='", 29996, "'");
  sente = given;
  result = rewrite(As400(), sente);
  EXPECT_FALSE(result.ok);
  // This part of the message sets growth during rewriting apart from a statement that was too long
  // when it arrived.
  EXPECT_NE(result.error.find("al reescribirla"), std::string::npos) << result.error;
  EXPECT_TRUE(sente == given);
}

// The prefix value is judged only when the statement has a place to map, so a bad setting does not
// stop statements that never mention MERKO_.
TEST(StatementLimit, BadPrefixValueWithoutPlaceToMapIsHarmless) {
  std::string sente = "SELECT A FROM T";
  EXPECT_TRUE(rewrite({.tipobd = 1, .merko = "X MERKO_"}, sente).ok);
  EXPECT_EQ(sente, "SELECT A FROM T");
}

// Returns only what the callback received, in order; the rewritten statement and the result are
// dropped. Each line is copied, since a view need not stay valid after the callback returns.
std::vector<std::string> Traced(const Setup& setup, const char* given) {
  std::vector<std::string> lines;
  std::string sente = given;
  rewrite(setup, sente, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

// The trace lines name the step; a changed text or order sends readers of old traces
// to the wrong step.
TEST(TraceLines, PrefixedAs400Statement) {
  // The alias is written while the table still carries its prefix, and MERKO_ goes only in the
  // last step, exec.10. That is why the patterns in the revisa lines are spelled with
  // MERKO_CLIENTES but their replacements with CLIENTES. In exec.55, i=33 is the offset just past
  // FROM, where the rest with the table name begins.
  auto lines = Traced(As400(), "SELECT TOP 10 IDENTI, NOMBRE FROM MERKO_CLIENTES WHERE A=1");
  const std::string given = "SELECT TOP 10 IDENTI, NOMBRE FROM MERKO_CLIENTES WHERE A=1";
  const std::string with_alias =
      "SELECT TOP 10 RRN(CLIENTES) as IDENTI, NOMBRE FROM MERKO_CLIENTES WHERE A=1";
  const std::string without_top =
      "SELECT RRN(CLIENTES) as IDENTI, NOMBRE FROM MERKO_CLIENTES WHERE "
      "A=1 FETCH FIRST 10 ROWS only";
  std::vector<std::string> expected = {
      "\nexec.01 (" + given + ")\n",
      "\nexec.03 (" + given + ")\n",
      "daxdb_exec. hacer=1 hacer_as=0, hacer_odbc=1  saux=(MERKO_CLIENTES) sente=(" + given +
          ") \n",
      "\nexec.04 (" + given + ")\n",
      "\nexec.05 (" + given + ")\n",
      "exec.55 i=33 resto=( MERKO_CLIENTES WHERE A=1)\n",
      "\nexec.06 (" + given + ")\n",
      "\nrevisa: ( MERKO_CLIENTES.IDENTI) ( RRN(CLIENTES) as IDENTI)\n",
      "\nrevisa: (MERKO_CLIENTES.IDENTI) (RRN(CLIENTES))\n",
      "\nexec.07 (" + with_alias + ")\n",
      "\nexec.08 (" + with_alias + ")\n",
      "daxdb_exec. Encuentra TOP1 de (10) cambio [ TOP 10]\n",
      "\nexec.09 (" + without_top + ")\n",
      "\nexec.10 (SELECT RRN(CLIENTES) as IDENTI, NOMBRE FROM CLIENTES WHERE A=1 FETCH FIRST 10 "
      "ROWS "
      "only)\n",
  };
  EXPECT_EQ(lines, expected);
}

TEST(TraceLines, SqlServerIdentity) {
  // The column passes through QZWKKK on its way: identi first becomes DAXQZWKKK as QZWKKK, and
  // putting IDENTI for QZWKKK then yields both DAXIDENTI and its alias. The position 14 is that of
  // the F of FROM. The exec.02 lines appear here and not in the AS400 trace above.
  auto lines = Traced(SqlServer(), "SELECT identi FROM MERKO_T");
  std::vector<std::string> expected = {
      "\nexec.01 (SELECT identi FROM MERKO_T)\n",
      "daxdb_exec. Posicion del from (14)\n",
      "\nexec.02 (SELECT identi FROM MERKO_T)\n",
      "\nexec.02 (SELECT DAXQZWKKK as QZWKKK FROM MERKO_T)\n",
      "daxdb_exec. Cambiado: SELECT DAXIDENTI as IDENTI FROM MERKO_T \n",
      "\nexec.03 (SELECT DAXIDENTI as IDENTI FROM MERKO_T)\n",
      "daxdb_exec. hacer=1 hacer_as=0, hacer_odbc=1  saux=(MERKO_T) sente=(SELECT DAXIDENTI as "
      "IDENTI FROM MERKO_T) \n",
  };
  EXPECT_EQ(lines, expected);
}

TEST(TraceLines, UnprefixedAs400Statement) {
  // Two lookups show in this trace. The table comes from the last FROM: i moves from 26, just past
  // the first, to 56, just past the one in the subquery. The qualifier comes from the text before
  // .IDENTI, so saux is C, the alias of table A, and not the table found by the first lookup.
  auto lines = Traced(As400(), "SELECT TOP 2 C.IDENTI FROM A C WHERE X IN (SELECT Y FROM B)");
  std::vector<std::string> expected = {
      "tipobd=4  hacer_sql=0 hacer_as=0\n",
      "dentro if. identi (IDENTI FROM A C WHERE X IN (SELECT Y FROM B))\n",
      "exec.65 i=26 resto=( A C WHERE X IN (SELECT Y FROM B))\n",
      "exec.66 resto=( A C WHERE X IN (SELECT Y FROM B)) pdest1=( FROM B))\n",
      "exec.67 i=56 resto=( B))\n",
      "daxdb_exec. buscar IDENTI1 (B))\n",
      "daxdb_exec. revisa .identi saux=(C)\n",
      "daxdb_exec. Encuentra TOP2 de (2) cambio [ TOP 2]\n",
  };
  EXPECT_EQ(lines, expected);
}

TEST(TraceLines, NotAppliedUnprefixedRulesStillSayWhy) {
  // T is in the list, so hacer_sql is already 1 and the rules for plain tables are passed over.
  // The line with the flags is still written, and it is the whole trace.
  EXPECT_EQ(Traced(As400WithSqlList({"T"}), "SELECT A FROM T"),
            std::vector<std::string>{"tipobd=4  hacer_sql=1 hacer_as=0\n"});
}

}  // namespace
}  // namespace ketu
