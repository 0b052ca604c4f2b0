#include <chrono>
#include <mutex>

#include "core/net_log.h"

namespace core {

namespace {

std::mutex logMutex;
std::chrono::steady_clock::time_point secondStart;
int linesThisSecond = 0;
int linesHeldBack = 0;
constexpr int kLinesPerSecond = 100;
// A line begun by NetLogPart: its end follows it (written) or is dropped
// with it (held back).
enum class OpenLine { kNone, kWritten, kHeld } openLine = OpenLine::kNone;

// Whether a new line may be written under the flood cut. Call with the lock.
bool MayWrite() {
  const auto now = std::chrono::steady_clock::now();
  if (now - secondStart >= std::chrono::seconds(1)) {
    if (linesHeldBack > 0) TheSysLog << linesHeldBack << " more lines held back" << std::endl;
    secondStart = now;
    linesThisSecond = 0;
    linesHeldBack = 0;
  }
  if (++linesThisSecond > kLinesPerSecond) {
    ++linesHeldBack;
    return false;
  }
  return true;
}

}  // namespace

void NetLogLine(const std::string& text) {
  std::lock_guard<std::mutex> hold(logMutex);
  const OpenLine open = openLine;
  openLine = OpenLine::kNone;
  if (open == OpenLine::kHeld || (open == OpenLine::kNone && !MayWrite())) return;
  TheSysLog << text << std::endl;
}

void NetLogPart(const std::string& text) {
  std::lock_guard<std::mutex> hold(logMutex);
  if (openLine == OpenLine::kWritten) {
    TheSysLog << text << std::flush;
    return;
  }
  if (openLine == OpenLine::kHeld) return;
  openLine = MayWrite() ? OpenLine::kWritten : OpenLine::kHeld;
  if (openLine == OpenLine::kWritten) TheSysLog << text << std::flush;
}

}  // namespace core
