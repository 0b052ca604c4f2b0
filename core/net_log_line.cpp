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

}  // namespace

void NetLogLine(const std::string& text) {
  std::lock_guard<std::mutex> hold(logMutex);
  const auto now = std::chrono::steady_clock::now();
  if (now - secondStart >= std::chrono::seconds(1)) {
    if (linesHeldBack > 0) TheSysLog << linesHeldBack << " more lines held back" << std::endl;
    secondStart = now;
    linesThisSecond = 0;
    linesHeldBack = 0;
  }
  if (++linesThisSecond > kLinesPerSecond) {
    ++linesHeldBack;
    return;
  }
  TheSysLog << text << std::endl;
}

}  // namespace core
