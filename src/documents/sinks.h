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

  // Creates or empties the file for binary writing; false with errno set.
  bool open(const std::string& path);
  bool write(const char* data, size_t size) override;
  // Closes the file: false when a write or the close failed.
  bool close();
  // A read that failed once this sink had opened (emptied) the file: the file is closed
  // and removed, so that no partial document is taken for the one asked for. A path the
  // sink never opened (a refusal before the read, a directory) is left alone.
  void discard(const std::string& path);

 private:
  int fd_ = -1;
  bool write_failed_ = false;
  bool opened_ = false;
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
