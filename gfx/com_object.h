// Reference counting shared by the layer's objects: an object is deleted by its last
// Release. Internal to the graphics layer.
#pragma once

#include "gfx/dx_types.h"

namespace gfx {

template <class Interface>
class ComObject : public Interface {
 public:
  ComObject() = default;
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;
  virtual ~ComObject() = default;

  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Answers the object's own interface for iid and IUnknown; derived classes add others.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (iid == ownIid_ || iid == GUID{}) {
      AddRef();
      *out = static_cast<Interface*>(this);
      return S_OK;
    }
    return E_NOINTERFACE;
  }

 protected:
  void SetOwnIid(const GUID& iid) { ownIid_ = iid; }

 private:
  ULONG references_ = 1;
  GUID ownIid_{};
};

// Adds a reference to a possibly null interface and gives it back.
template <class T>
T* Referenced(T* object) {
  if (object) object->AddRef();
  return object;
}

template <class T>
void ReleaseAndClear(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

}  // namespace gfx
