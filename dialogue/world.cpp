/*
 * Provides two stateless worlds as static objects, so a pointer to either outlives the dialogue
 * using it.
 */
#include "dialogue/world.h"

#include "dialogue/exists.h"

namespace textio {

namespace {

struct FileSystem : World {
  // Unqualified, exists would find this member and recurse.
  bool exists(const Name& name) const override { return textio::exists(name); }
};

struct EveryFileThere : World {
  bool exists(const Name&) const override { return true; }
};

}  // namespace

const World& file_system() {
  static const FileSystem world;
  return world;
}

const World& every_file_there() {
  static const EveryFileThere world;
  return world;
}

}  // namespace textio
