/*
 * Writes a text log that opens with a dated header and ends with a dated footer and the run time.
 * Opening replaces the old file and stamps the header, and the destructor stamps the footer. A
 * failed open sets level to 4, which keeps both stamps from being written.
 */
#include "core/net_log.h"

#include <cstdio>
#include <iostream>

#include "platform/files/safe_file.h"
#include "platform/paths.h"

namespace core {

LogStream::LogStream() {
  StartClock();
  Open();
}

LogStream::LogStream(const char* name) {
  StartClock();
  OpenFile(name);
}

LogStream::~LogStream() {
  if (level < 4 && is_open()) {
    clear();
    *this << '\n';
    WriteStamp(true);
  }
  close();
}

// Runs before the file is opened: it sets level to 1, so a later call would undo the 4 of a failed
// open.
void LogStream::StartClock() {
  startTime = std::time(nullptr);
  level = 1;
}

void LogStream::Open() { OpenFile("syslog.log"); }

void LogStream::OpenFile(const char* name, std::ios_base::openmode mode) {
  const char* shown = name ? name : "";
  // The new log is made beside the old one and renamed into place, so a
  // link at the name is replaced instead of written through; then opened.
  if (std::FILE* fresh = shown[0] ? platform::CreateReplacing(shown) : nullptr) {
    std::fclose(fresh);
    open(platform::ResolvePath(shown), mode | std::ios_base::out | std::ios_base::trunc);
  }
  if (!is_open()) {
    std::cout << "ERROR: Log file " << shown << " could not be opened for write access."
              << std::endl;
    level = 4;
    return;
  }
  fileName = shown;
  WriteStamp(false);
}

std::string LogStream::DateLine(std::time_t when, const std::string& name) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char timeText[40];
  char dateText[40];
  std::snprintf(timeText, sizeof timeText, "%02d:%02d:%02d", utc.tm_hour, utc.tm_min, utc.tm_sec);
  // tm_year counts from 1900, so 2024 arrives as 124 and prints as 24.
  std::snprintf(dateText, sizeof dateText, "%02d/%02d/%02d", utc.tm_mon + 1, utc.tm_mday,
                (utc.tm_year % 100 + 100) % 100);
  std::string line = std::string("DATE: ") + dateText + " - " + timeText;
  char field[320];
  std::snprintf(field, sizeof field, "%30.280s", name.c_str());
  return line + field;
}

void LogStream::WriteStamp(bool withRunTime) {
  if (level > 3) {
    return;
  }
  // Error bits from an earlier failed write would make the stream drop the stamp too.
  clear();
  *this << DateLine(std::time(nullptr), fileName) << '\n' << '\n';
  if (withRunTime) {
    *this << RunTimeText() << '\n';
  }
  flush();
}

void LogStream::GetRunTime(int* minutes, int* seconds) const {
  long long total = static_cast<long long>(std::difftime(std::time(nullptr), startTime));
  // The wall clock can be set back during a run; the time then reads 0.
  if (total < 0) {
    total = 0;
  }
  if (minutes) {
    *minutes = static_cast<int>(total / 60);
  }
  if (seconds) {
    *seconds = static_cast<int>(total % 60);
  }
}

// The text lives in a member buffer, so the next call overwrites it.
const char* LogStream::RunTimeText() {
  int minutes = 0;
  int seconds = 0;
  GetRunTime(&minutes, &seconds);
  std::snprintf(runTimeText_, sizeof runTimeText_, "Execution time: %d minutes %d seconds", minutes,
                seconds);
  return runTimeText_;
}

}  // namespace core
