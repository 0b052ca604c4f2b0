#pragma once
// Brintor: the utility object with the program's error log, one line per
// call, flushed at once.

#include <cstdint>
#include <cstdio>
#include <mutex>

namespace brintor {

struct InterfaceId {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};
inline bool operator==(const InterfaceId& a, const InterfaceId& b) {
  if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) {
    return false;
  }
  for (int i = 0; i < 8; ++i) {
    if (a.data4[i] != b.data4[i]) {
      return false;
    }
  }
  return true;
}

// {A4F89391-778F-4A3F-ABFA-95A1C759F484}
constexpr InterfaceId kUtilityId = {
    0xA4F89391, 0x778F, 0x4A3F, {0xAB, 0xFA, 0x95, 0xA1, 0xC7, 0x59, 0xF4, 0x84}};

class Utility {
 public:
  uint32_t AddRef();
  uint32_t Release();  // deletes the object at 0

  // Opens (truncates) the log; a name as written by the program. 0 or E_FAIL.
  int32_t OpenLog(const char* fileName);
  // One line from a format written in the program and its arguments.
  void LogFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // One line holding the text (line breaks inside become blanks).
  void LogText(const char* text);
  int32_t InitStep1();
  int32_t InitStep2();
  int32_t InitStep3();

 private:
  friend int32_t CreateUtility(const InterfaceId&, Utility**);
  Utility() = default;
  ~Utility();
  void WriteLine(const char* text);

  uint32_t references_ = 1;
  FILE* log_ = nullptr;
  std::mutex mutex_;  // errors are logged from the network thread too
};

// Sets *out to a new Utility (one reference) for kUtilityId; otherwise *out
// is left null. 0 on success, E_NOINTERFACE or E_INVALIDARG otherwise.
int32_t CreateUtility(const InterfaceId& id, Utility** out);

}  // namespace brintor
