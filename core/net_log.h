#pragma once
// The network log "syslog.log": a text stream truncated at each start, a date
// line at the top, every message flushed with its line end, and a date line
// and the run time at a normal end.

#include <ctime>
#include <fstream>
#include <string>

namespace core {

class LogStream : public std::ofstream {
 public:
  LogStream();                               // StartClock, then Open ("syslog.log")
  explicit LogStream(const char* fileName);  // StartClock, then OpenFile(fileName)
  ~LogStream() override;                     // footer when the log is open, then close

  void StartClock();  // start time := now; level := 1
  void Open();
  // Opens for writing, truncating; writes the header. On failure writes the
  // error line to stdout and the log falls silent (level 4).
  void OpenFile(const char* name, std::ios_base::openmode mode = std::ios_base::out);
  void WriteStamp(bool withRunTime);
  void GetRunTime(int* minutes, int* seconds) const;
  const char* RunTimeText();  // "Execution time: %d minutes %d seconds"

  // "DATE: MM/DD/YY - HH:MM:SS" + the file name right-aligned in 30, UTC.
  static std::string DateLine(std::time_t when, const std::string& fileName);

  std::string fileName;
  int level = 1;  // 4: the file could not be opened
  std::time_t startTime = 0;

 private:
  char runTimeText_[64] = {};
};

// The program's one network log, opened before main runs.
extern LogStream TheSysLog;

// One message and its line end in TheSysLog. Safe from any thread: the lobby
// writes from the main thread, a game's receive thread its refusals. A flood
// is cut to 100 lines a second; the rest are counted in one line.
void NetLogLine(const std::string& text);
// The start of a line without its line end (flushed); the next NetLogLine
// goes on from it, whatever the flood cut allows, as the line was counted.
void NetLogPart(const std::string& text);

}  // namespace core
