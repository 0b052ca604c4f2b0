#pragma once
// Calls an object's operation by its slot in the object's table, with the
// object as first argument, as a caller that shares no declaration with
// the library does (a program written in C, another compiler).

#include <cstddef>

namespace tables {

// The function in slot `index` of the table `object` points at.
template <typename Fn>
Fn Slot(void* object, std::size_t index) {
  void* const* table = *static_cast<void* const* const*>(object);
  return reinterpret_cast<Fn>(table[index]);
}

}  // namespace tables
