#pragma once
// Minimal component-object basics: result codes, identifiers and the
// reference-counted interface bases. There is no registry: factories are
// reached through the exported functions of each library.

#include <atomic>
#include <cstdint>
#include <cstring>

// Basic integer names used by the interfaces (fixed widths, as on the wire).
using HRESULT = int32_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using BOOL = int32_t;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Window handle: the program's display window (platform/display/display.h).
namespace platform { class DisplayWindow; }
using HWND = platform::DisplayWindow*;

// ---- Result codes --------------------------------------------------------
// Negative values are failures; the numbers are the usual ones so that logs
// and files that print them stay comparable.
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// ---- Identifiers ---------------------------------------------------------
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16);

inline bool operator==(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

using IID = GUID;
using CLSID = GUID;
using REFIID = const GUID&;
using REFCLSID = const GUID&;

// {00000000-0000-0000-C000-000000000046}
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000,
                                      {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000001-0000-0000-C000-000000000046}
inline constexpr GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000,
                                           {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// ---- Interface bases -----------------------------------------------------
// Objects are created by factories and destroyed by their last Release;
// nobody deletes them directly.
//
// An interface's table is shared across library boundaries and with callers
// written in C: it holds the interface's operations in declaration order and
// nothing else. So no interface declares a virtual destructor (it would take
// two slots in the middle of the table, where the next operation belongs);
// the implementation's destructor comes after all of them, declared by
// platform::ComObject (platform/com/com_object.h).
class IUnknown {
 public:
  // Gives another interface of the same object (adds a reference) or
  // E_NOINTERFACE with *out set to null.
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  // Returns the new count; the object is gone when it returns 0.
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
 public:
  // Makes a new object and asks it for iid. Whether an outer object is
  // refused (CLASS_E_NOAGGREGATION) or ignored is the factory's choice.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// ---- Helpers for implementations -----------------------------------------
namespace platform {

// A thread-safe reference count for interface implementations; the owner
// deletes itself when Drop returns 0.
class RefCount {
 public:
  explicit RefCount(ULONG start = 1) : count_(start) {}
  ULONG Add() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Drop() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  ULONG Get() const { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<ULONG> count_;
};

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional); false on
// any malformed text.
bool ParseGuid(const char* text, GUID* out);

}  // namespace platform
