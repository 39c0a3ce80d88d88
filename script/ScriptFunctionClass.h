// What a registry function is, told by its class from a table of the classes that matter: a host's function
// of the same name is none of them. Used by the fast path for the operators and statements it knows.
#pragma once

#include <cstddef>
#include <typeinfo>

#include "script/ScriptRegistry.h"

namespace halvane {

template <class Kind>
struct TClassKind {
  const std::type_info& Class;
  Kind Value;
};

// The kind of `function`'s class in `known`, else `otherwise`.
template <class Kind, size_t N>
Kind KindOfClass(const TFunction& function, const TClassKind<Kind> (&known)[N], Kind otherwise) {
  const std::type_info& type = typeid(function);
  for (const TClassKind<Kind>& entry : known) {
    if (entry.Class == type) return entry.Value;
  }
  return otherwise;
}

}  // namespace halvane
