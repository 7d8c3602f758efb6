// The two places a document read can go: a file the page names, created or emptied,
// or the page output itself. Both take the bytes piece by piece as they come.
#pragma once

#include <string>

#include "db/product.h"

namespace ketu {

class Host;

class FileSink final : public DocumentSink {
 public:
  FileSink() = default;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;
  ~FileSink() override;

  // Opens the file for binary writing, created when it is not there; an existing file is
  // emptied only when the first byte comes (or at close, for a document of none). False
  // with errno set.
  bool open(const std::string& path);
  bool write(const char* data, size_t size) override;
  // Closes the file: false when a write or the close failed.
  bool close();
  // A read that failed: a file this sink created or began to write is closed and removed,
  // so that no partial document is taken for the one asked for; an existing file the read
  // never reached, a path the sink never opened and a directory are left alone.
  void discard(const std::string& path);

 private:
  int fd_ = -1;
  bool empty_once();

  bool write_failed_ = false;
  bool created_ = false;  // open made the file
  bool emptied_ = false;  // an existing file has been emptied for the new document
};

class PageSink final : public DocumentSink {
 public:
  explicit PageSink(Host& host) : host_(host) {}
  // Into the page output; false once the page can take no more.
  bool write(const char* data, size_t size) override;

 private:
  Host& host_;
};

}  // namespace ketu
