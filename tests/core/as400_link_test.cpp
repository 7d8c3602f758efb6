// The AS/400 link's own code: the row format, the reply fields, the translation file,
// and the framing over a real socket pair.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "db/as400/link.h"
#include "db/as400/reply.h"
#include "db/cursor_table.h"
#include "module/process.h"

using namespace ketu;

namespace {

struct AreaOwner {
  WorkArea* a = allocate_area();
  ~AreaOwner() { free_area(a); }
  void column(int i, const char* name, int precision, int scale) {
    ColumnEntry& c = a->sql_def[i];
    c.name_length = std::snprintf(c.nombre, sizeof c.nombre, "%s", name);
    c.precision = precision;
    c.scale = scale;
    a->ncolumnas = std::max(a->ncolumnas, i);
  }
};

const std::string SEP = "\xAF";

}  // namespace

TEST(As400Rows, ValuesAreReadAsTheRowFormatSays) {
  struct Case {
    int precision, scale;
    const char* name;
    std::string data;
    const char* value;
    size_t next;  // where the next value starts
  } cases[] = {
      {6, 2, "IMPORTE", "000123" + SEP, "1.23", 7},
      {5, 2, "IMPORTE", "00045" + SEP, "0.45", 6},
      {5, 2, "IMPORTE", "00123", "1.23", 5},          // fills its width: no separator
      {5, 2, "IMPORTE", "01,50" + SEP, "01.50", 6},   // a comma is the point
      {4, 2, "IMPORTE", "-0012" + SEP, "-00.12", 6},  // the sign widens and stops the zeros
      {4, 2, "IMPORTE", "5" + SEP, "0.05", 2},        // fewer digits than the scale
      {4, 2, "IMPORTE", SEP, "", 1},                  // empty stays empty
      {3, 2, "IMPORTE", "-5" + SEP, "-0.05", 3},      // the zeros go after the sign
      {6, 2, "IMPORTE", "000000" + SEP, "0.00", 7},   // one zero stays before the point
      {80, 2, "IMPORTE", std::string(70, '0') + "7" + SEP, "0.07", 72},  // a long one
      {6, 0, "IDENTI", "000042" + SEP, "42", 7},
      {6, 0, "IDENTI", "000000" + SEP, "", 7},
      {6, 0, "NOMBRE", "ab  \r\n" + SEP, "ab", 7},
      {3, 0, "NOMBRE", "abcdef", "abc", 3},  // never more than the width
  };
  for (const Case& c : cases) {
    AreaOwner o;
    o.a->ncolumnas = -1;
    o.column(0, c.name, c.precision, c.scale);
    size_t pos = 0;
    ASSERT_TRUE(read_row(*o.a, c.data, pos, 0xAF)) << c.data;
    EXPECT_STREQ(o.a->sql_def[0].valor, c.value) << c.data;
    EXPECT_EQ(o.a->sql_def[0].value_length, static_cast<int>(std::strlen(c.value)));
    EXPECT_EQ(pos, c.next) << c.data;
  }
}

TEST(As400Rows, ARowIsNeverMadeUpPastTheData) {
  AreaOwner o;
  o.a->ncolumnas = -1;
  o.column(0, "A", 3, 0);
  o.column(1, "B", 3, 0);
  const std::string data = "abc" + SEP + "de" + SEP + "xyz";
  size_t pos = 0;
  ASSERT_TRUE(read_row(*o.a, data, pos, 0xAF));
  EXPECT_STREQ(o.a->sql_def[1].valor, "de");
  EXPECT_FALSE(read_row(*o.a, data, pos, 0xAF));  // B of the second row is not there
  pos = data.size();
  EXPECT_FALSE(read_row(*o.a, data, pos, 0xAF));
  // A value cut short by the end of the data (neither closed nor filling its width).
  const std::string cut = "abc" + SEP + "de";
  pos = 0;
  EXPECT_FALSE(read_row(*o.a, cut, pos, 0xAF));
  // A full-width value then an empty one: the empty one has its own separator.
  const std::string two = "abc" + SEP + SEP;
  pos = 0;
  ASSERT_TRUE(read_row(*o.a, two, pos, 0xAF));
  EXPECT_STREQ(o.a->sql_def[1].valor, "");
  // A column of width 0 takes its separator; one that would take no byte is refused.
  o.column(0, "A", 0, 0);
  pos = 0;
  EXPECT_TRUE(read_row(*o.a, SEP + "ab" + SEP, pos, 0xAF));
  pos = 0;
  EXPECT_FALSE(read_row(*o.a, "xab" + SEP, pos, 0xAF));
  // The widest value and its point stay inside valor.
  o.column(0, "A", 5000, 2);
  o.a->ncolumnas = 0;
  const std::string wide(5000, '9');
  pos = 0;
  ASSERT_TRUE(read_row(*o.a, wide, pos, 0xAF));
  EXPECT_EQ(o.a->sql_def[0].value_length, 5000);
  // A column wider than valor: its value is cut to 5,000 bytes and the next column is
  // read after the whole of it, with a scale too.
  for (int scale : {0, 2}) {
    o.column(0, "A", 6000, scale);
    o.column(1, "B", 3, 0);
    const std::string data =
        std::string(5999, '7') + "8" + "fin" + std::string(5990, '1') + SEP + "end";
    pos = 0;
    ASSERT_TRUE(read_row(*o.a, data, pos, 0xAF)) << scale;
    EXPECT_EQ(o.a->sql_def[0].value_length, 5000) << scale;
    EXPECT_EQ(std::string(o.a->sql_def[0].valor, 3), "777") << scale;
    EXPECT_STREQ(o.a->sql_def[1].valor, "fin") << scale;
    ASSERT_TRUE(read_row(*o.a, data, pos, 0xAF)) << scale;
    EXPECT_EQ(o.a->sql_def[0].value_length, scale ? 5000 : 5000) << scale;
    EXPECT_STREQ(o.a->sql_def[1].valor, "end") << scale;
    EXPECT_EQ(pos, data.size());
    std::string why;
    EXPECT_TRUE(rows_fill(*o.a, data, 0, 2, 0xAF, why)) << why;
  }
}

TEST(As400Replies, NumbersAndErrors) {
  EXPECT_EQ(reply_number("xx00042yy", 2, 5), 42);
  EXPECT_EQ(reply_number("   42", 0, 5), 42);
  for (const char* bad : {"-0042", "00a42", "     ", "0004"})
    EXPECT_FALSE(reply_number(bad, 0, 5)) << bad;
  const std::string err =
      "02001002"
      "00040"
      "ERR"
      "-00204"
      "SQL0204 no existe";
  ASSERT_TRUE(reply_is_error(err));
  ListenerError e = reply_error(err);
  EXPECT_EQ(e.code, -204);
  EXPECT_EQ(e.text, "SQL0204 no existe");
  // A code that reads as 0 is still a failure; the text starts at 16 without a sign.
  e = reply_error(
      "02001002"
      "00030"
      "ERR"
      "Fallo general");
  EXPECT_EQ(e.code, -1);
  EXPECT_EQ(e.text, "Fallo general");
  // The text ends where the stated length says, 16 characters past it at most.
  e = reply_error(
      "02001002"
      "00010"
      "ERR"
      "-00100"
      "abcdefgh");
  EXPECT_EQ(e.text, "abcd");
}

TEST(As400Replies, ColumnBlocks) {
  std::vector<ColumnDescription> cols;
  std::string why;
  ASSERT_TRUE(parse_columns("identi-496-6-0!nombre-452-30-0|saldo-484-9-2!", 0, MDEF, cols, why));
  ASSERT_EQ(cols.size(), 3u);
  EXPECT_EQ(cols[1].nombre, "NOMBRE");
  EXPECT_EQ(cols[2].precision, 9);
  EXPECT_EQ(cols[2].scale, 2);
  ASSERT_TRUE(parse_columns("a-1-2-3^texto]b-4-5-6!x]", 1, MDEF, cols, why));
  ASSERT_EQ(cols.size(), 2u);
  EXPECT_EQ(cols[1].dbtype, 4);
  for (const char* bad :
       {"a-1-2", "a-x-2-0!", "a-1-2-5001!", "a-1--1-0!", "-1-2-0!", "a-1-2147483647-0!"})
    EXPECT_FALSE(parse_columns(bad, 0, MDEF, cols, why)) << bad;
  // A column wider than a value's buffer is the width of its values on the wire.
  ASSERT_TRUE(parse_columns("texto-452-32000-0!b-452-3-0!", 0, MDEF, cols, why)) << why;
  EXPECT_EQ(cols[0].precision, 32000);
  EXPECT_FALSE(parse_columns("a-1-1-0!b-1-1-0!", 0, 1, cols, why));  // past the table
}

TEST(As400Replies, SelectAndBatchReplies) {
  const std::string block = "A-452-3-0!";
  std::string reply =
      "02001002"
      "00000"
      "   "
      "00011" +
      block +
      " "
      "00002"
      "0"
      "abc" +
      SEP + "de" + SEP;
  std::snprintf(reply.data() + 8, 6, "%.5d", static_cast<int>(reply.size()));
  reply[13] = ' ';
  SelectReply r;
  std::string why;
  ASSERT_TRUE(parse_select_reply(reply, r, why)) << why;
  EXPECT_EQ(r.ilen, 11);
  EXPECT_EQ(r.ifilas, 2);
  EXPECT_EQ(r.sigue, 0);
  EXPECT_EQ(r.rows_at, 38u);
  EXPECT_FALSE(parse_select_reply(reply.substr(0, 36), r, why));  // the counts are cut off
  // The stated length is the reply's own, neither more nor less.
  for (const char* length : {"99999", "00039", "00041"}) {
    std::string lying = reply;
    lying.replace(8, 5, length);
    EXPECT_FALSE(parse_select_reply(lying, r, why)) << length;
  }
  BatchReply b;
  ASSERT_TRUE(
      parse_batch_reply("03001002"
                        "00019"
                        "00003"
                        "1",
                        b, why));
  EXPECT_EQ(b.nfilas, 3);
  EXPECT_EQ(b.sigue, 1);
  EXPECT_FALSE(
      parse_batch_reply("03001002"
                        "00019"
                        "-0003"
                        "1",
                        b, why));
  EXPECT_FALSE(
      parse_batch_reply("03001002"
                        "00019"
                        "00003",
                        b, why));
  EXPECT_FALSE(
      parse_batch_reply("03001002"
                        "00019"
                        "00003"
                        "1x",
                        b, why));
}

// A batch delivers its rows only when exactly the announced rows fill it to its end.
TEST(As400Replies, RowsFillTheirBatchExactly) {
  AreaOwner o;
  o.a->ncolumnas = -1;
  o.column(0, "A", 3, 0);
  o.column(1, "B", 2, 0);
  const std::string row = "ab" + SEP + "cd";  // "cd" fills B's width: no separator after it
  struct Case {
    std::string data;
    int rows;
    bool fills;
  } cases[] = {
      {row + row + row, 3, true},
      {row + row + row, 2, false},                     // one row more than announced
      {row + row, 3, false},                           // one fewer
      {row + row + "ab" + SEP + "c", 3, false},        // the last value cut by the length
      {"", 0, true},                                   // an empty batch
      {row, 0, false},                                 // rows nobody announced
      {row + SEP + SEP + "xyz" + SEP + SEP, 3, true},  // empty values have their separator
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(rows_fill(*o.a, c.data, 0, c.rows, 0xAF, why), c.fills) << c.data << " " << c.rows;
    EXPECT_EQ(why.empty(), c.fills) << why;
  }
}

TEST(As400Replies, DocumentFramesAndTheirErrors) {
  DocumentFrame f;
  std::string why;
  ASSERT_TRUE(parse_document_frame(std::string("12FIN00003a\0c", 13), f, why));
  EXPECT_TRUE(f.last());
  EXPECT_EQ(f.data, std::string_view("a\0c", 3));  // the data are the payload's, count or not
  ASSERT_TRUE(parse_document_frame("12NEX00000", f, why));
  EXPECT_FALSE(f.last() || f.error());
  EXPECT_TRUE(f.data.empty());
  EXPECT_FALSE(parse_document_frame("12NEX", f, why));  // shorter than its head
  struct Case {
    const char* reply;
    bool reads;
    int code;
    const char* text;
  } cases[] = {
      {"12ERR00005-00017hola!", true, -17, "hola!"},
      {"13ERR0000500204hola!", true, -204, "hola!"},  // a positive code is a failure too
      {"12ERR00000-00000", true, -1, ""},             // and so is 0
      {"12ERR00004-00017hola!", true, -17, "hola"},   // a text shorter than the reply
      {"12ERR00006-00017hola!", false, 0, ""},        // one that would end past it
      {"12ERR0x005-00017hola!", false, 0, ""},        // a length that is not digits
      {"12ERR00005-0a017hola!", false, 0, ""},        // nor a code
      {"12ERR00005-0001", false, 0, ""},              // a code cut short
      {"12ERR00099", false, 0, ""},
  };
  for (const Case& c : cases) {
    ListenerError e;
    ASSERT_EQ(parse_document_error(c.reply, 99, e, why), c.reads) << c.reply;
    if (!c.reads) continue;
    EXPECT_EQ(e.code, c.code) << c.reply;
    EXPECT_EQ(e.text, c.text) << c.reply;
  }
  ListenerError e;
  const std::string long_text = "12ERR00200-00017" + std::string(200, 'x');
  ASSERT_TRUE(parse_document_error(long_text, 99, e, why));
  EXPECT_EQ(e.text.size(), 99u);
}

TEST(As400Tables, BuiltInAndFromTheFile) {
  EbcdicTables t;
  for (int d = 0; d < 10; ++d) EXPECT_EQ(t.tabla_ebcdic_ansi[0xF0 + d], '0' + d);
  EXPECT_EQ(t.tabla_ebcdic_ansi[0x40], ' ');
  EXPECT_EQ(t.tabla_ansi_ebcdic['A'], 0xC1);
  EXPECT_EQ(t.tabla_ebcdic_ansi[0xAE], ROW_SEPARATOR);
  EXPECT_EQ(t.tabla_ansi_ebcdic[0xA4], 0x6A);  // OEM ñ goes to EBCDIC 6A, which reads ñ
  EXPECT_EQ(t.tabla_ebcdic_ansi[0x6A], 0xF1);
  for (const char* file : {"4a !\n", "4a 21\n", "4A 21  \r\n"}) {
    EbcdicTables f;
    apply_ebcdic_file(
        f, std::string("# comment\n$x\n\n") + file + "c1 5a");  // last line: no line feed
    EXPECT_EQ(f.tabla_ebcdic_ansi[0x4A], '!') << file;
    EXPECT_EQ(f.tabla_ansi_ebcdic['!'], 0x4A) << file;
    EXPECT_EQ(f.tabla_ebcdic_ansi[0xC1], 'A') << file;
    EXPECT_EQ(f.tabla_ebcdic_ansi[255], 255);
    EXPECT_EQ(f.tabla_ansi_ebcdic[255], 255);
    int changed = 0;
    for (int i = 0; i < 255; ++i) changed += f.tabla_ebcdic_ansi[i] != t.tabla_ebcdic_ansi[i];
    EXPECT_EQ(changed, 1) << file;
  }
}

namespace {

// A process whose slot 1 talks over one end of a socket pair; the test holds the other.
struct LinkPair {
  Process p;
  int peer = -1;
  LinkPair(int ebcdic = 0, int shift = 0) {
    p.trace.io_test = 0;
    p.as400 = std::make_unique<As400Link>();
    p.as400->ebcdic = ebcdic;
    int fds[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    LinkSlot& s = p.as400->slots[1];
    s.ensure_buffers();
    s.db400_socket = fds[0];
    s.db400_conectado = 1;
    s.db400_desplaza = shift;
    peer = fds[1];
  }
  ~LinkPair() {
    close_link(p, 1);
    if (peer >= 0) ::close(peer);
  }
  LinkSlot& slot() { return p.as400->slots[1]; }
  std::string read_peer(size_t n) {
    std::string out(n, '\0');
    size_t got = 0;
    while (got < n) {
      ssize_t rc = ::recv(peer, out.data() + got, n - got, 0);
      if (rc <= 0) break;
      got += static_cast<size_t>(rc);
    }
    out.resize(got);
    return out;
  }
  void write_peer(const std::string& bytes) {
    ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), 0), (ssize_t)bytes.size());
  }
};

}  // namespace

TEST(As400Frames, SentWithTheirLengthAndTheNulWhenAsked) {
  LinkPair l;
  EXPECT_EQ(Env_DAXTCP(l.p, 1, "1001", 0, 0), 4);
  EXPECT_EQ(l.read_peer(14), "00000000141001");
  EXPECT_EQ(Env_DAXTCP(l.p, 1, "ab", 0, -1), 3);
  EXPECT_EQ(l.read_peer(13), std::string("0000000013ab\0", 13));
  std::string big(MAX_SEND_PAYLOAD + 1, 'x');
  EXPECT_EQ(Env_DAXTCP(l.p, 1, big.c_str(), 0, 0), -1);
}

TEST(As400Frames, SplitFramesAndTwoFramesInOneRead) {
  LinkPair l;
  char* m = l.slot().db400_mensaje.get();
  std::thread writer([&] {
    for (char c : std::string("0000000015hello")) {
      l.write_peer(std::string(1, c));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  EXPECT_EQ(Rec_DAXTCP(l.p, 1, m), 5);
  writer.join();
  EXPECT_STREQ(m, "hello");
  l.write_peer("0000000012ab0000000013xyz");
  EXPECT_EQ(Rec_DAXTCP(l.p, 1, m), 2);
  EXPECT_STREQ(m, "ab");
  EXPECT_EQ(l.slot().db400_iresto, 13);
  ::close(l.peer);  // the second frame comes from the carry-over, not the socket
  l.peer = -1;
  EXPECT_EQ(Rec_DAXTCP(l.p, 1, m), 3);
  EXPECT_STREQ(m, "xyz");
}

TEST(As400Frames, TranslatedAndShifted) {
  LinkPair l(1, 1);
  const EbcdicTables& t = l.p.as400->tables;
  const unsigned char shift = l.p.as400->shift;
  ASSERT_EQ(Env_DAXTCP(l.p, 1, "A\xF1", 1, 0), 2);
  const std::string sent = l.read_peer(12);
  ASSERT_EQ(sent.size(), 12u);
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(static_cast<unsigned char>(sent[i]), t.tabla_ansi_ebcdic['0' + (i == 9   ? 2
                                                                              : i == 8 ? 1
                                                                                       : 0)]);
  EXPECT_EQ(static_cast<unsigned char>(sent[10]), static_cast<unsigned char>(0xC1 + shift));
  std::string reply;
  for (char c : std::string("0000000013"))
    reply += static_cast<char>(t.tabla_ansi_ebcdic[static_cast<unsigned char>(c)]);
  for (unsigned char c : {0xC1, 0x3B, 0xAE})
    reply += static_cast<char>(static_cast<unsigned char>(c + shift));
  l.write_peer(reply);
  char* m = l.slot().db400_mensaje.get();
  ASSERT_EQ(Rec_DAXTCP(l.p, 1, m), 3);
  EXPECT_EQ(std::string(m, 3), "A\xF1\xAF");
}

TEST(As400Frames, BadHeadersAndClosedPeersEndTheExchangeAndTheLink) {
  struct Case {
    std::string bytes;
    int petierror;
  } cases[] = {
      {"-000000050", LINK_BAD_REPLY},      {"00000abcde", LINK_BAD_REPLY},
      {"9999999999", LINK_BAD_REPLY},      {"0000000005", LINK_BAD_REPLY},
      {"0000000020abc", LINK_PEER_CLOSED}, {"00000", LINK_PEER_CLOSED},
  };
  for (const Case& c : cases) {
    LinkPair l;
    l.write_peer(c.bytes);
    ::shutdown(l.peer, SHUT_WR);
    EXPECT_EQ(Rec_DAXTCP(l.p, 1, l.slot().db400_mensaje.get()), -1) << c.bytes;
    EXPECT_EQ(l.slot().petierror.load(), c.petierror) << c.bytes;
    EXPECT_EQ(l.slot().db400_socket, -1) << c.bytes;
    // The slot keeps its failed link: nothing is sent on it, nothing opens a new one
    // (an attempt would set petierror to 9), and the reason stays.
    EXPECT_EQ(l.slot().db400_conectado, 1) << c.bytes;
    const std::string why = l.slot().failure;
    EXPECT_EQ(Env_DAXTCP(l.p, 1, "1001", 0, 0), -1);
    EXPECT_FALSE(ensure_link(l.p, 1)) << c.bytes;
    EXPECT_EQ(l.slot().petierror.load(), c.petierror) << c.bytes;
    EXPECT_EQ(l.slot().failure, why) << c.bytes;
    // Until the slot is released.
    release_link(l.p, 1);
    EXPECT_EQ(l.slot().db400_conectado, 0) << c.bytes;
    EXPECT_EQ(l.slot().petierror.load(), LINK_HEALTHY) << c.bytes;
  }
}

TEST(As400Frames, ASilentListenerEndsTheExchangeAtTheTimeOut) {
  LinkPair l;
  l.p.as400->timeout_ms = 100;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Rec_DAXTCP(l.p, 1, l.slot().db400_mensaje.get()), -1);
  EXPECT_EQ(l.slot().petierror.load(), LINK_TIMED_OUT);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(As400Frames, AListenerThatWentAwayIsAnErrorNotASignal) {
  LinkPair l;
  ::close(l.peer);
  l.peer = -1;
  std::string big(60000, 'x');
  int rc = 0;
  for (int i = 0; i < 3 && rc >= 0; ++i) rc = Env_DAXTCP(l.p, 1, big.c_str(), 0, 0);
  EXPECT_EQ(rc, -1);
  EXPECT_EQ(l.slot().petierror.load(), LINK_SEND_FAILED);
}

// Several slots exchange on their own links at once, each with a listener of its own
// that answers every frame with its payload reversed: no slot ever sees another's bytes.
TEST(As400Threads, SlotsExchangeOnTheirOwnLinksAtOnce) {
  Process p;
  p.trace.io_test = 0;
  p.as400 = std::make_unique<As400Link>();
  p.as400->ebcdic = 1;
  constexpr int SLOTS = 8, EXCHANGES = 300;
  std::vector<std::thread> listeners, pages;
  for (int igene = 1; igene <= SLOTS; ++igene) {
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    LinkSlot& s = p.as400->slots[igene];
    s.ensure_buffers();
    s.db400_socket = fds[0];
    s.db400_conectado = 1;
    s.db400_desplaza = igene % 2;  // each connection keeps its own shift
    const int peer = fds[1];
    listeners.emplace_back([peer, &p] {
      const EbcdicTables& t = p.as400->tables;
      for (;;) {
        char header[10];
        if (::recv(peer, header, 10, MSG_WAITALL) != 10) break;
        for (char& c : header)
          c = static_cast<char>(t.tabla_ebcdic_ansi[static_cast<unsigned char>(c)]);
        std::string body(std::stol(std::string(header, 10)) - 10, '\0');
        if (::recv(peer, body.data(), body.size(), MSG_WAITALL) !=
            static_cast<ssize_t>(body.size()))
          break;
        std::reverse(body.begin(), body.end());
        // The payload goes back as it came, translated and shifted as the module sent it:
        // reversed, it reads back as the reversed text.
        std::string frame(header, 10);
        for (char& c : frame)
          c = static_cast<char>(t.tabla_ansi_ebcdic[static_cast<unsigned char>(c)]);
        frame += body;
        if (::send(peer, frame.data(), frame.size(), MSG_NOSIGNAL) < 0) break;
      }
      ::close(peer);
    });
  }
  std::atomic<int> wrong{0};
  for (int igene = 1; igene <= SLOTS; ++igene) {
    pages.emplace_back([&, igene] {
      LinkSlot& s = p.as400->slots[igene];
      for (int n = 0; n < EXCHANGES; ++n) {
        const std::string text = "slot" + std::to_string(igene) + "-" + std::to_string(n);
        std::snprintf(s.db400_mensaje.get(), FRAME_SIZE, "%s", text.c_str());
        const int length = exchange(p, igene);
        std::string back(s.db400_mensaje.get(), std::max(length, 0));
        std::reverse(back.begin(), back.end());
        if (back != text) ++wrong;
      }
      close_link(p, igene);
    });
  }
  for (auto& t : pages) t.join();
  for (auto& t : listeners) t.join();
  EXPECT_EQ(wrong.load(), 0);
}
