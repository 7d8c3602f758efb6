/* tds-probe: runs statements through the real FreeTDS DB-Library and prints what a
 * client sees, one line per event, so that tests of the TDS stand-in can compare text.
 *
 *   tds-probe SERVER USER PASSWORD VERSION STATEMENT...
 *
 * VERSION is 70 (what DBVER60 gives), 71, 72, 73 or 74. Each statement is one batch. A
 * statement "@cancel:SQL" sends SQL, reads one row and cancels the rest. Output:
 *   msg N sev S: text        (message handler; severity 0 messages included)
 *   err N: text              (error handler)
 *   exec OK|FAIL
 *   result N cols            (dbresults SUCCEED) / results FAIL / no more results
 *   col NAME type T len L prec P scale S
 *   row v1 | v2 | ...        (each value converted to character; NULL shown as <null>)
 *   count N
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sybdb.h>
#include <sybfront.h>

static int msg_handler(DBPROCESS *dbproc, DBINT number, int state, int severity, char *text,
                       char *server, char *proc, int line) {
  (void)dbproc; (void)state; (void)server; (void)proc; (void)line;
  printf("msg %d sev %d: %s\n", (int)number, severity, text);
  return 0;
}

static int err_handler(DBPROCESS *dbproc, int severity, int dberr, int oserr, char *dberrstr,
                       char *oserrstr) {
  (void)dbproc; (void)severity; (void)oserr; (void)oserrstr;
  printf("err %d: %s\n", dberr, dberrstr ? dberrstr : "");
  return INT_CANCEL;
}

static void print_row(DBPROCESS *db, int ncol) {
  printf("row");
  for (int c = 1; c <= ncol; ++c) {
    BYTE *data = dbdata(db, c);
    DBINT len = dbdatlen(db, c);
    printf(c == 1 ? " " : " | ");
    if (!data) {
      printf("<null>");
      continue;
    }
    int type = dbcoltype(db, c);
    if (type == SYBIMAGE || type == SYBBINARY || type == SYBVARBINARY) {
      printf("0x");
      for (DBINT i = 0; i < len; ++i) printf("%02x", data[i]);
      continue;
    }
    static char text[70000];
    DBINT n = dbconvert(db, type, data, len, SYBCHAR, (BYTE *)text, sizeof text - 1);
    if (n < 0) {
      printf("<conversion failed>");
      continue;
    }
    text[n] = '\0';
    if (n > 200)
      printf("<%d bytes, first %.20s, last %.20s>", (int)n, text, text + n - 20);
    else
      printf("%s", text);
  }
  printf("\n");
}

/* @readtext:TABLE.COLUMN:SELECT reads the column of the select's first row through its
 * text pointer in pieces of 7 bytes; @writetext:TABLE.COLUMN:SELECT:DATA writes DATA
 * through it in two dbmoretext pieces. */
static void text_call(DBPROCESS *db, const char *request, int write) {
  char buf[4096];
  snprintf(buf, sizeof buf, "%s", request);
  char *object = buf, *select = strchr(buf, ':'), *data = NULL;
  if (!select) return;
  *select++ = '\0';
  if (write && (data = strrchr(select, ':'))) *data++ = '\0';
  dbcmd(db, select);
  if (dbsqlexec(db) != SUCCEED || dbresults(db) != SUCCEED || dbnextrow(db) != REG_ROW) {
    printf("text select FAIL\n");
    dbcancel(db);
    return;
  }
  DBBINARY *ptr = dbtxptr(db, 1), *ts = dbtxtimestamp(db, 1);
  if (!ptr) {
    printf("textptr NULL\n");
    dbcancel(db);
    return;
  }
  DBBINARY pointer[DBTXPLEN], stamp[DBTXTSLEN];
  memcpy(pointer, ptr, DBTXPLEN);
  memcpy(stamp, ts, DBTXTSLEN);
  dbcancel(db);
  if (write) {
    int n = (int)strlen(data), half = n / 2;
    RETCODE rc = dbwritetext(db, object, pointer, DBTXPLEN, stamp, TRUE, n, NULL);
    printf("writetext %s\n", rc == SUCCEED ? "OK" : "FAIL");
    if (rc != SUCCEED) return;
    dbsqlok(db);
    dbresults(db);
    rc = dbmoretext(db, half, (BYTE *)data);
    if (rc == SUCCEED) rc = dbmoretext(db, n - half, (BYTE *)data + half);
    if (rc == SUCCEED) rc = dbsqlok(db);
    if (rc == SUCCEED) rc = dbresults(db);
    printf("moretext %s\n", rc == SUCCEED ? "OK" : "FAIL");
    return;
  }
  char sql[4200], hex[2 * DBTXPLEN + 1];
  for (int i = 0; i < DBTXPLEN; ++i) sprintf(hex + 2 * i, "%02x", pointer[i]);
  snprintf(sql, sizeof sql, "readtext %s 0x%s 0 0", object, hex);
  dbcmd(db, sql);
  if (dbsqlexec(db) != SUCCEED || dbresults(db) != SUCCEED) {
    printf("readtext FAIL\n");
    return;
  }
  printf("readtext");
  BYTE piece[7];
  STATUS got;
  while ((got = dbreadtext(db, piece, sizeof piece)) > 0) printf(" [%.*s]", (int)got, piece);
  printf(" end %d\n", (int)got);
  dbcanquery(db);
}

static void run(DBPROCESS *db, const char *sql) {
  if (strncmp(sql, "@readtext:", 10) == 0) return text_call(db, sql + 10, 0);
  if (strncmp(sql, "@writetext:", 11) == 0) return text_call(db, sql + 11, 1);
  int cancel = strncmp(sql, "@cancel:", 8) == 0;
  if (cancel) sql += 8;
  dbcmd(db, sql);
  RETCODE rc = dbsqlexec(db);
  printf("exec %s\n", rc == SUCCEED ? "OK" : "FAIL");
  for (;;) {
    rc = dbresults(db);
    if (rc == NO_MORE_RESULTS) {
      printf("no more results\n");
      break;
    }
    if (rc != SUCCEED) {
      printf("results FAIL\n");
      break;
    }
    int ncol = dbnumcols(db);
    printf("result %d cols\n", ncol);
    for (int c = 1; c <= ncol; ++c) {
      DBCOL col;
      memset(&col, 0, sizeof col);
      col.SizeOfStruct = sizeof col;
      dbcolinfo(db, CI_REGULAR, c, 0, &col);
      printf("col %s type %d len %d prec %d scale %d\n", dbcolname(db, c), dbcoltype(db, c),
             (int)dbcollen(db, c), col.Precision, col.Scale);
    }
    if (ncol == 0) continue;
    int rows = 0;
    while ((rc = dbnextrow(db)) != NO_MORE_ROWS) {
      if (rc == FAIL) {
        printf("nextrow FAIL\n");
        break;
      }
      print_row(db, ncol);
      if (cancel && ++rows == 1) {
        printf("cancel %s\n", dbcancel(db) == SUCCEED ? "OK" : "FAIL");
        return;
      }
    }
    if (!cancel) printf("count %d\n", (int)DBCOUNT(db));
  }
}

int main(int argc, char **argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: tds-probe SERVER USER PASSWORD VERSION STATEMENT...\n");
    return 2;
  }
  setvbuf(stdout, NULL, _IOLBF, 0);
  if (dbinit() == FAIL) return 1;
  dberrhandle(err_handler);
  dbmsghandle(msg_handler);
  LOGINREC *login = dblogin();
  DBSETLUSER(login, argv[2]);
  DBSETLPWD(login, argv[3]);
  DBSETLAPP(login, "tds-probe");
  int v = atoi(argv[4]);
  DBSETLVERSION(login, v == 70 ? DBVERSION_70 : v == 71 ? DBVERSION_71 : v == 72 ? DBVERSION_72
                       : v == 73 ? DBVERSION_73 : DBVERSION_74);
  DBPROCESS *db = dbopen(login, argv[1]);
  dbloginfree(login);
  if (!db) {
    printf("open FAIL\n");
    dbexit();
    return 1;
  }
  printf("open OK tds %d db %s\n", dbtds(db), dbname(db));
  for (int i = 5; i < argc; ++i) run(db, argv[i]);
  dbclose(db);
  dbexit();
  return 0;
}
