// The one implementation of reference counting and QueryInterface for every
// COM-style object: the device and its resources, Lumetra, the sound
// libraries. An object is made with one reference by its factory and deletes
// itself at its last Release.
#pragma once

#include <new>

#include "platform/com/com.h"

namespace platform {

// Implements IUnknown for Interface. QueryInterface answers IID_IUnknown and
// every identifier in Iids with the same Interface pointer (adding a
// reference), and E_NOINTERFACE with a null pointer for anything else.
// The virtual destructor is declared here, the first in the hierarchy, so
// its slots follow every operation of Interface in the table.
//   class Sound final : public platform::ComObject<ISoundObject, IID_ISoundObject> { ... };
template <typename Interface, const GUID&... Iids>
class ComObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || ((iid == Iids) || ...)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return refs_.Add(); }
  // Returns the new count; the object is gone when it returns 0.
  ULONG Release() override {
    const ULONG left = refs_.Drop();
    if (left == 0) delete this;
    return left;
  }
  // The current count, for tests.
  ULONG References() const { return refs_.Get(); }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  RefCount refs_;
};

// What a class factory does with the outer object CreateInstance is given.
enum class OuterObject {
  Refused,  // CLASS_E_NOAGGREGATION unless it is null
  Ignored,  // the object is made on its own, as if it were null
};

// A class factory whose CreateInstance makes a new Object (default
// constructed, one reference) and asks it for iid; the factory's own
// reference to it is dropped, so the caller holds the only one.
template <typename Object, OuterObject kOuter = OuterObject::Refused>
class ClassFactory final : public ComObject<IClassFactory, IID_IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (kOuter == OuterObject::Refused && outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* object = new (std::nothrow) Object();
    if (object == nullptr) return E_OUTOFMEMORY;
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  ~ClassFactory() override = default;
};

}  // namespace platform
