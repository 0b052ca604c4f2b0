/*
 * Writes a time-stamped log through a COM-style object made by CreateUtility. Both logging calls
 * end in WriteLine, which shares the log file with OpenLog under one mutex; until a log has been
 * opened, lines are dropped without an error.
 */
#include "outside/brintor/brintor.h"

#include <cstdarg>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "platform/com/com_object.h"
#include "platform/files/safe_file.h"

namespace brintor {

namespace {
constexpr int32_t kOk = 0;
constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kNoInterface = static_cast<int32_t>(0x80004002u);
constexpr int32_t kInvalidArg = static_cast<int32_t>(0x80070057u);

class UtilityObject final : public platform::ComObject<Utility, kUtilityId> {
 public:
  ~UtilityObject() override;

  int32_t OpenLog(const char* fileName) override;
  // The implicit this is argument 1, so the format is argument 2 and its values start at 3.
  __attribute__((format(printf, 2, 3))) void LogFormat(const char* format, ...) override;
  void LogText(const char* text) override;
  int32_t InitStep1() override;
  int32_t InitStep2() override;
  int32_t InitStep3() override;

 private:
  void WriteLine(const char* text);

  FILE* log_ = nullptr;
  std::mutex mutex_;
};

}  // namespace

int32_t CreateUtility(const InterfaceId& id, Utility** out) {
  if (!out) {
    return kInvalidArg;
  }
  *out = nullptr;
  if (!(id == kUtilityId)) {
    return kNoInterface;
  }
  *out = new UtilityObject();
  return kOk;
}

// Takes no lock, so no other thread may still be inside a call when the object goes.
UtilityObject::~UtilityObject() {
  if (log_) {
    std::fclose(log_);
  }
}

int32_t UtilityObject::OpenLog(const char* fileName) {
  if (!fileName || !fileName[0]) {
    return kFail;
  }
  // Closing and replacing happen under one lock, so WriteLine cannot meet a closed file. A null or
  // empty name has already returned, leaving the current log open.
  std::lock_guard<std::mutex> lock(mutex_);
  if (log_) {
    std::fclose(log_);
  }
  // A new file renamed into place: a link at the name is replaced, and
  // the previous run's log stays when the new one cannot be made.
  log_ = platform::CreateReplacing(fileName);
  return log_ ? kOk : kFail;
}

void UtilityObject::LogFormat(const char* format, ...) {
  if (!format) {
    return;
  }
  char line[2048];
  va_list args;
  va_start(args, format);
  // Text past 2047 characters is cut, as the buffer also holds the terminator.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  WriteLine(line);
}

void UtilityObject::LogText(const char* text) { WriteLine(text ? text : ""); }

void UtilityObject::WriteLine(const char* text) {
  std::string line(text);
  // Trailing breaks go first, or the loop below would turn them into blanks: "disk\r\nfull\n"
  // becomes "disk", two blanks, "full".
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
    line.pop_back();
  }
  for (char& c : line) {
    if (c == '\n' || c == '\r') {
      c = ' ';
    }
  }
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  // gmtime_r fills a local record, as this runs before the lock is taken.
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &utc);

  std::lock_guard<std::mutex> lock(mutex_);
  if (!log_) {
    return;
  }
  std::fprintf(log_, "%s %s\n", stamp, line.c_str());
  std::fflush(log_);
}

// The three start-up steps have nothing to prepare here; the log is ready
// once OpenLog has run.
int32_t UtilityObject::InitStep1() { return kOk; }
int32_t UtilityObject::InitStep2() { return kOk; }
int32_t UtilityObject::InitStep3() { return kOk; }

}  // namespace brintor
