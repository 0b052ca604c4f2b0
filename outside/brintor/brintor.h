#pragma once
// Brintor: the utility object with the program's error log, one line per
// call, flushed at once.

#include <cstdint>

#include "platform/com/com.h"

namespace brintor {

using InterfaceId = GUID;

// {A4F89391-778F-4A3F-ABFA-95A1C759F484}
inline constexpr InterfaceId kUtilityId = {
    0xA4F89391, 0x778F, 0x4A3F, {0xAB, 0xFA, 0x95, 0xA1, 0xC7, 0x59, 0xF4, 0x84}};

// The utility object's table: query, add reference and release, then the
// operations below in this order. Errors are logged from the network thread
// too, so every operation may be called from any thread.
class Utility : public IUnknown {
 public:
  // Opens (truncates) the log; a name as written by the program. 0 or E_FAIL.
  virtual int32_t OpenLog(const char* fileName) = 0;
  // One line from a format written in the program and its arguments.
  virtual void LogFormat(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
  // One line holding the text (line breaks inside become blanks).
  virtual void LogText(const char* text) = 0;
  virtual int32_t InitStep1() = 0;
  virtual int32_t InitStep2() = 0;
  virtual int32_t InitStep3() = 0;

 protected:
  ~Utility() = default;
};

// Sets *out to a new Utility (one reference) for kUtilityId; otherwise *out
// is left null. 0 on success, E_NOINTERFACE or E_INVALIDARG otherwise.
int32_t CreateUtility(const InterfaceId& id, Utility** out);

}  // namespace brintor
