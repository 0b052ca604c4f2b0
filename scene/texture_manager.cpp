/*
 * Loads textures from files, shares them by name on request and releases each with its last
 * reference. Load and Find register the handle's address and give it a pointer to its entry;
 * ReleaseHandle undoes both. The links run both ways, so a handle can return its reference and the
 * manager can detach handles that outlive it.
 */
#include "scene/texture_manager.h"

#include "platform/d3d8/d3dx8.h"

namespace game {

TextureHandle::~TextureHandle() { Release(); }

// Returns no reference, so it suits a new handle; one that is still managed goes through Release
// instead.
void TextureHandle::Clear() {
  texture_ = nullptr;
  manager_ = nullptr;
  shared_ = 0;
  id_ = 0;
  entry_ = nullptr;
  external_ = 0;
}

void TextureHandle::Set(IDirect3DTexture8* texture) {
  if (IsManaged()) manager_->ReleaseHandle(this);
  texture_ = texture;
  manager_ = nullptr;
  id_ = 0;
  entry_ = nullptr;
  external_ = 1;
}

void TextureHandle::Release() {
  // A registered handle is deregistered even when its texture was cleared, so
  // the manager never keeps the address of a handle that is gone.
  if (external_ == 0 && IsManaged()) manager_->ReleaseHandle(this);
  texture_ = nullptr;
  manager_ = nullptr;
  shared_ = 0;
  id_ = 0;
  entry_ = nullptr;
  external_ = 0;
}

TextureManager::~TextureManager() { ReleaseAll(); }

HRESULT TextureManager::Load(IDirect3DDevice8* device, const char* fileName, TextureHandle* handle,
                             int shared) {
  if (handle == nullptr) return E_FAIL;
  // An earlier managed reference is given back rather than leaked.
  if (handle->IsManaged()) handle->manager_->ReleaseHandle(handle);
  handle->texture_ = nullptr;
  handle->manager_ = nullptr;
  if (device == nullptr || fileName == nullptr) return E_FAIL;
  if (shared != 0 && Find(fileName, handle)) return S_OK;

  IDirect3DTexture8* texture = nullptr;
  HRESULT hr = D3DXCreateTextureFromFileA(device, fileName, &texture);
  if (FAILED(hr) || texture == nullptr) {
    handle->texture_ = nullptr;
    return FAILED(hr) ? hr : E_FAIL;
  }
  handle->texture_ = texture;
  // Ids start at 0, which is also the id of a cleared handle, so an id alone does not show that a
  // handle is managed; the callers here test IsManaged before ReleaseHandle.
  handle->id_ = nextId_++;
  handle->shared_ = shared;
  handle->external_ = 0;
  handles_.push_back(handle);
  // Unshared textures get an entry as well, which Find skips. A std::list keeps the address stored
  // in entry_ valid while other entries come and go.
  entries_.push_back({fileName, shared, texture, handle->id_, 1});
  handle->entry_ = &entries_.back();
  handle->manager_ = this;
  return hr;
}

bool TextureManager::Find(const char* fileName, TextureHandle* handle) {
  if (handle == nullptr || fileName == nullptr) return false;
  if (handle->IsManaged()) handle->manager_->ReleaseHandle(handle);
  handle->texture_ = nullptr;
  for (TextureEntry& e : entries_) {
    if (e.shared == 0 || e.fileName != fileName) continue;
    handle->texture_ = e.texture;
    handle->id_ = e.id;
    handle->shared_ = e.shared;
    handle->external_ = 0;
    ++e.refCount;
    handles_.push_back(handle);
    handle->entry_ = &e;
    handle->manager_ = this;
    return true;
  }
  return false;
}

void TextureManager::ReleaseHandle(TextureHandle* handle) {
  if (handle == nullptr) return;
  for (auto it = handles_.begin(); it != handles_.end(); ++it)
    if (*it == handle) {
      handles_.erase(it);
      break;
    }
  // Matches by id, so id_ is reset only afterwards. The break is needed because erase invalidates
  // the iterator.
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->id != handle->id_) continue;
    if (--it->refCount <= 0) {
      if (it->texture) it->texture->Release();
      entries_.erase(it);
    }
    break;
  }
  handle->texture_ = nullptr;
  handle->id_ = 0;
  handle->manager_ = nullptr;
  handle->entry_ = nullptr;
}

void TextureManager::ReleaseAll() {
  // Detached handles fail IsManaged, so their destructors no longer call a manager that may be
  // gone.
  for (TextureHandle* h : handles_) {
    h->texture_ = nullptr;
    h->manager_ = nullptr;
    h->id_ = 0;
    h->entry_ = nullptr;
  }
  handles_.clear();
  for (TextureEntry& e : entries_)
    if (e.texture) e.texture->Release();
  entries_.clear();
}

int TextureManager::RefCount(int id) const {
  for (const TextureEntry& e : entries_)
    if (e.id == id) return e.refCount;
  return -1;
}

}  // namespace game
