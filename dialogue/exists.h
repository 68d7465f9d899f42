#pragma once
/// Whether the file system has an entry of a name, without opening it.

#include "text/name.h"

namespace textio {

/// The name without trailing blanks, relative to the current directory
/// unless absolute. A directory exists; an empty name, or one holding a
/// NUL byte, never does.
bool exists(const Name& name);

}  // namespace textio
