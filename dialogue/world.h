#pragma once
/// What the dialogue asks of the world outside it: whether a file of a
/// given name is there. A run asks the file system; a walk for the
/// questions alone (labelling answers, the form's walk) takes every name as
/// there, since the files are not its point.

#include "text/name.h"

namespace textio {

struct World {
  virtual ~World() = default;
  virtual bool exists(const Name& name) const = 0;
};

/// The file system (exists()).
const World& file_system();
/// A world in which every name given is there.
const World& every_file_there();

}  // namespace textio
