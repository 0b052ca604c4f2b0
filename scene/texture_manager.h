#pragma once
// Texture cache of one model file: textures loaded from files, shared by name
// when asked, with reference counts; and the handle a material or ball holds.

#include <list>
#include <string>

#include "platform/d3d8/d3d8.h"

namespace game {

class TextureManager;

// One cached texture. The manager owns the texture.
struct TextureEntry {
  std::string fileName;
  int shared = 0;
  IDirect3DTexture8* texture = nullptr;
  int id = 0;
  int refCount = 0;
};

// A reference to a texture. Managed handles give their reference back to the
// manager; a handle given a texture with Set does not own it. Handles are
// registered with their manager by address, so they are not copied.
class TextureHandle {
 public:
  TextureHandle() { Clear(); }
  TextureHandle(const TextureHandle&) = delete;
  TextureHandle& operator=(const TextureHandle&) = delete;
  virtual ~TextureHandle();

  // All fields 0.
  void Clear();
  IDirect3DTexture8* Get() const { return texture_; }
  // Gives a managed reference back first, then holds `texture` without owning it.
  void Set(IDirect3DTexture8* texture);
  // Gives the reference back (managed) or forgets the texture; clears the handle.
  void Release();

  bool IsManaged() const { return manager_ != nullptr && entry_ != nullptr; }
  bool IsExternal() const { return external_ != 0; }
  int Id() const { return id_; }

 private:
  friend class TextureManager;
  IDirect3DTexture8* texture_;
  TextureManager* manager_;
  int shared_;
  int id_;
  TextureEntry* entry_;
  int external_;
};

class TextureManager {
 public:
  TextureManager() = default;
  TextureManager(const TextureManager&) = delete;
  TextureManager& operator=(const TextureManager&) = delete;
  virtual ~TextureManager();

  // Loads `fileName` into `handle`. With shared != 0 an already cached shared
  // texture of the same name is reused (its count goes up). E_FAIL for a null
  // handle or device; the loader's error for a missing or unreadable file
  // (the handle stays empty and no entry is made).
  HRESULT Load(IDirect3DDevice8* device, const char* fileName, TextureHandle* handle, int shared);
  // Points the handle at the first shared entry named `fileName` (case-sensitive).
  bool Find(const char* fileName, TextureHandle* handle);
  // Takes one reference back; the texture is released with its last reference.
  void ReleaseHandle(TextureHandle* handle);
  // Detaches every issued handle and releases every cached texture once.
  void ReleaseAll();

  size_t EntryCount() const { return entries_.size(); }
  size_t HandleCount() const { return handles_.size(); }
  // Reference count of the entry with the id, or -1.
  int RefCount(int id) const;

 private:
  std::list<TextureEntry> entries_;
  std::list<TextureHandle*> handles_;
  int nextId_ = 0;
};

}  // namespace game
