#pragma once
// The corrupted-file report of the stream readers (log mode 0x11).

#include <cstddef>
#include <string>

enum { kCorruptedFileLogMode = 0x11, kReadPastEndLogMode = 0x8011 };

// "The file '%s' is corrupted! ..." with the failed comparison.
void LogCorruptedFile(const std::string& path, size_t left, const char* comparison, size_t right);
