// The version 8 call layer's LOB protocol on the real SQLite ODBC driver: pieces in and
// out with the statuses and piece values callers loop on, and calls out of order or
// with amounts that do not add up refused without touching the row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/oracle/oci/oci8.h"
#include "recording_host.h"

namespace ketu::oci8 {
namespace {

using testing::ScratchRoot;

// Pieces, lengths and refusals are checked against one committed row, ID '1' holding the bytes
// "old", in a fresh SQLite file for each test. The fixture shares one environment, error handle,
// logon and locator. A select run through run() ties the locator to a row, and only then do the
// length, read and write calls have a value to work on. Most tests therefore go through row1(),
// which repeats that select, before they write or read back.
class OracleLob : public ::testing::Test {
 protected:
  // The environment comes first because the other handles are allocated from it. The insert is
  // committed so that a later rollback returns to "old" instead of removing the row.
  void SetUp() override {
    ASSERT_EQ(OCIEnvCreate(&env_), OCI_SUCCESS);
    ASSERT_EQ(OCIHandleAlloc(env_, &err_), OCI_SUCCESS);
    ASSERT_EQ(
        OCILogon(env_, err_, &svc_, "", "", "Driver=SQLite3;Database=" + root_.str() + "/l.db"),
        OCI_SUCCESS)
        << error();
    ASSERT_EQ(run("CREATE TABLE docs (ID varchar(10), DOC blob)"), OCI_SUCCESS) << error();
    ASSERT_EQ(run("INSERT INTO docs VALUES ('1', X'6F6C64')"), OCI_SUCCESS) << error();
    ASSERT_EQ(OCITransCommit(svc_, err_), OCI_SUCCESS);
  }
  // This also runs after an assertion in SetUp has failed, hence the checks on the locator and the
  // logon. The error handle goes after OCILogoff, which still takes it.
  void TearDown() override {
    if (loc_) OCIDescriptorFree(loc_);
    if (svc_) OCILogoff(svc_, err_);
    OCIHandleFree(err_);
    OCIHandleFree(env_);
  }

  // Returns the status of the first call that fails and skips those after it; the statement is
  // freed either way. Executing with a count of 1 fetches the first row into define, so a select
  // that finds none returns OCI_NO_DATA.
  int run(const std::string& sql, OCILobLocator* define = nullptr) {
    OCIStmt* stmt = nullptr;
    OCIHandleAlloc(env_, &stmt);
    int status = OCIStmtPrepare(stmt, err_, sql);
    if (status == OCI_SUCCESS && define) status = OCIDefineByPos(stmt, err_, 1, define);
    if (status == OCI_SUCCESS) status = OCIStmtExecute(svc_, stmt, err_, 1);
    OCIHandleFree(stmt);
    return status;
  }
  // A locator on row 1's DOC.
  OCILobLocator* row1() {
    if (!loc_) OCIDescriptorAlloc(env_, &loc_);
    EXPECT_EQ(run("SELECT DOC FROM docs WHERE ID = '1'", loc_), OCI_SUCCESS) << error();
    return loc_;
  }
  std::string error() {
    int code = 0;
    char text[512] = "";
    OCIErrorGet(err_, 1, &code, text, sizeof text);
    return std::to_string(code) + " " + text;
  }
  // Row 1's DOC read back in pieces of piece bytes, with the status and piece of each.
  std::string read_all(uint32_t piece_size, std::vector<std::pair<int, int>>* steps = nullptr) {
    OCILobLocator* loc = row1();
    uint32_t length = 0;
    EXPECT_EQ(OCILobGetLength(svc_, err_, loc, &length), OCI_SUCCESS) << error();
    std::string out;
    std::vector<char> buf(piece_size);
    // Going in, amount is the whole length; after a call it is the number of bytes that call put
    // in buf.
    uint32_t amount = length;
    int piece = 0;
    // Starting at OCI_NEED_DATA makes an empty value take one read too, which must succeed with
    // amount 0.
    int status = OCI_NEED_DATA;
    while (status == OCI_NEED_DATA) {
      status = OCILobRead(svc_, err_, loc, &amount, 1, buf.data(), piece_size, &piece);
      if (steps) steps->push_back({status, piece});
      if (status != OCI_SUCCESS && status != OCI_NEED_DATA) break;
      out.append(buf.data(), amount);
    }
    EXPECT_EQ(status, OCI_SUCCESS) << error();
    return out;
  }

  ScratchRoot root_;
  OCIEnv* env_ = nullptr;
  OCIError* err_ = nullptr;
  OCISvcCtx* svc_ = nullptr;
  OCILobLocator* loc_ = nullptr;
};

TEST_F(OracleLob, PiecesGoInAndComeBackWithTheirStatuses) {
  EXPECT_EQ(OCIServerName(svc_), "SQLite");
  // The zero byte and the trailing spaces would be lost if the value were handled as text. The 16
  // bytes go in as 4, 10 and 2.
  const std::string doc = std::string("ab\0c", 4) + std::string(10, 'x') + "  ";
  OCILobLocator* loc = row1();
  uint32_t amount = static_cast<uint32_t>(doc.size());
  EXPECT_EQ(OCILobWrite(svc_, err_, loc, &amount, 1, doc.data(), 4, OCI_FIRST_PIECE),
            OCI_NEED_DATA);
  EXPECT_EQ(OCILobWrite(svc_, err_, loc, &amount, 1, doc.data() + 4, 10, OCI_NEXT_PIECE),
            OCI_NEED_DATA);
  EXPECT_EQ(OCILobWrite(svc_, err_, loc, &amount, 1, doc.data() + 14, 2, OCI_LAST_PIECE),
            OCI_SUCCESS)
      << error();
  std::vector<std::pair<int, int>> steps;
  EXPECT_EQ(read_all(6, &steps), doc);
  // Read through a 6-byte buffer, the 16 bytes come back as 6, 6 and 4.
  const std::vector<std::pair<int, int>> want = {{OCI_NEED_DATA, OCI_FIRST_PIECE},
                                                 {OCI_NEED_DATA, OCI_NEXT_PIECE},
                                                 {OCI_SUCCESS, OCI_LAST_PIECE}};
  EXPECT_EQ(steps, want);
  // One piece, then nothing: each replaces the whole value.
  amount = 1;
  EXPECT_EQ(OCILobWrite(svc_, err_, row1(), &amount, 1, "z", 1, OCI_ONE_PIECE), OCI_SUCCESS);
  EXPECT_EQ(read_all(6), "z");
  amount = 0;
  EXPECT_EQ(OCILobWrite(svc_, err_, row1(), &amount, 1, nullptr, 0, OCI_ONE_PIECE), OCI_SUCCESS);
  EXPECT_EQ(read_all(6), "");
}

TEST_F(OracleLob, CallsOutOfOrderOrAmountsThatDoNotAddUpAreRefused) {
  // A piece of -1 skips that call. In the two-call cases the bytes given are 2 + 1 = 3, short of
  // 4, and 2 + 3 = 5, past it.
  struct Case {
    const char* what;
    int first_piece;  // -1: no first call
    uint32_t amount, first_bytes, offset;
    int second_piece;
    uint32_t second_bytes;
  } cases[] = {
      {"a next piece with no write under way", -1, 4, 0, 1, OCI_NEXT_PIECE, 2},
      {"a one piece short of its amount", OCI_ONE_PIECE, 4, 3, 1, -1, 0},
      {"a last piece short of the amount", OCI_FIRST_PIECE, 4, 2, 1, OCI_LAST_PIECE, 1},
      {"pieces past the amount", OCI_FIRST_PIECE, 4, 2, 1, OCI_NEXT_PIECE, 3},
      {"an offset past the first byte", OCI_ONE_PIECE, 4, 4, 2, -1, 0},
  };
  const char bytes[] = "wxyz";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OCILobLocator* loc = row1();
    uint32_t amount = c.amount;
    // OCI_NEED_DATA lets the case without a first call reach its second. A first piece that is
    // refused stops there, so status is that of the refusing call.
    int status = OCI_NEED_DATA;
    if (c.first_piece >= 0)
      status = OCILobWrite(svc_, err_, loc, &amount, c.offset, bytes, c.first_bytes, c.first_piece);
    if (c.second_piece >= 0 && status == OCI_NEED_DATA)
      status = OCILobWrite(svc_, err_, loc, &amount, 1, bytes, c.second_bytes, c.second_piece);
    EXPECT_EQ(status, OCI_ERROR);
    int code = 0;
    char text[512] = "";
    EXPECT_EQ(OCIErrorGet(err_, 1, &code, text, sizeof text), OCI_SUCCESS);
    EXPECT_NE(code, 0);
    EXPECT_STRNE(text, "");
    // The value is read after the rollback, so the next case also starts from the committed row.
    ASSERT_EQ(OCITransRollback(svc_, err_), OCI_SUCCESS);
    EXPECT_EQ(read_all(8), "old");
  }
}

TEST_F(OracleLob, ALocatorNamesOneColumnOfARowThatIsThere) {
  // Allocated here and not through row1(), so the locator has not been tied to a row before the
  // select that finds none.
  OCIDescriptorAlloc(env_, &loc_);
  EXPECT_EQ(run("SELECT DOC FROM docs WHERE ID = '9'", loc_), OCI_NO_DATA);
  uint32_t length = 0;
  EXPECT_EQ(OCILobGetLength(svc_, err_, loc_, &length), OCI_ERROR);
  EXPECT_EQ(run("SELECT DOC, ID FROM docs WHERE ID = '1'", loc_), OCI_ERROR);
  // The table holds a single row, so the refusal comes from the missing condition and not from the
  // number of rows found.
  EXPECT_EQ(run("SELECT DOC FROM docs", loc_), OCI_ERROR);
  EXPECT_EQ(run("SELECT NOPE FROM docs WHERE ID = '1'", loc_), OCI_ERROR);
  int code = 0;
  char text[512] = "";
  EXPECT_EQ(OCIErrorGet(err_, 1, &code, text, sizeof text), OCI_SUCCESS);
  EXPECT_NE(std::string(text).find("NOPE"), std::string::npos) << text;
  EXPECT_EQ(run("SELECT DOC FROM docs WHERE ID = '1'", loc_), OCI_SUCCESS);
  // After a successful run the error handle has no first record, so the NOPE failure does not
  // linger.
  EXPECT_EQ(OCIErrorGet(err_, 1, &code, text, sizeof text), OCI_NO_DATA);
}

}  // namespace
}  // namespace ketu::oci8
