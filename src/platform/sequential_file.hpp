// Sequential reading of a plain-text file, item by item.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/item_scanner.hpp"

namespace orbigon::platform {

class Machine;

// Items end at a comma or a line end; numbers also at a blank. A number item yields its
// leading number, 0 if it has none. Every failure (cannot open, read past the end, a
// number out of range) ends the program through Machine::Fatal with its message.
// The file is streamed: nothing but a read buffer is held in memory.
// The first `maxBytes` bytes of the file `name` (all of a shorter file), found and opened
// as SequentialFile does, with its failures; a failed read is "Device I/O error".
std::string ReadFileStart(Machine& machine, std::string_view name, std::size_t maxBytes);

// The path on disk of the file `name` names, found as SequentialFile finds it (a letter
// case that differs matched), when it is a regular file; std::nullopt otherwise.
std::optional<std::string> PathOnDisk(std::string_view name);

class SequentialFile {
 public:
  // Opens `name` for reading: the name as given first, then a unique case-insensitive
  // match in its directory. "File not found", "Path not found" (a directory of the path
  // is missing) or "Path/File access error" (a directory, or unreadable) end the program.
  SequentialFile(Machine& machine, std::string_view name);
  ~SequentialFile();
  SequentialFile(const SequentialFile&) = delete;
  SequentialFile& operator=(const SequentialFile&) = delete;

  std::int16_t ReadInteger();  // a real rounded to the nearest whole number, half to even
  double ReadReal() {
    const NumberItem item = Items().ScanNumber();
    if (item.status != ScanStatus::Ok || source_->failed()) CheckScan(item.status);
    return item.value;
  }
  // `count` reals into `values`, read as ReadReal reads them one after another.
  void ReadReals(double* values, int count) {
    const ScanStatus status = Items().ScanNumbers(values, count);
    if (status != ScanStatus::Ok || source_->failed()) CheckScan(status);
  }
  std::string ReadText();
  // Nothing but blanks, tabs and line ends is left before the end of the file or a ^Z.
  bool AtEnd();
  void Close();

  // The open file's items, for a reader that reports its own faults as values; a fatal
  // error once closed. Such a reader calls CheckReadError when it has done, before it
  // reports a fault: a failed read of the disk looks like the end of the file to it.
  ItemScanner& Items() {
    if (!scanner_) NotOpen();
    return *scanner_;
  }
  // A failed read of the disk is fatal ("Device I/O error"), not an end of file.
  void CheckReadError();

  // The open file's bytes, for a reader of its own (not together with Items()).
  ByteSource& Bytes();
  // The file's size in bytes, as the system tells it when it was opened.
  std::uintmax_t Size() const { return size_; }
  // The file's name as found on disk.
  const std::string& path() const { return path_; }

 private:
  void CheckScan(ScanStatus status);  // CheckReadError, then the item's own fault
  [[noreturn]] void NotOpen();        // "Bad file number"

  Machine& machine_;
  std::FILE* file_ = nullptr;
  std::uintmax_t size_ = 0;
  std::string path_;
  std::unique_ptr<FileSource> source_;
  std::unique_ptr<ItemScanner> scanner_;
};

}  // namespace orbigon::platform
