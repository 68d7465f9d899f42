#pragma once
/// What a walk answers for a question that has no answer of its own, so
/// that it goes on to the questions after it: a revision naming every
/// answer a changed branch lacks, the form showing the rest of a branch.
/// Nothing a stand-in leads to is written.

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "reader/allowed.h"
#include "reader/reader.h"

namespace textio {

/// Lists of more values than this are never made by a stand-in: a slash
/// leaves them as they stand, so a count costs only the values given.
inline constexpr std::size_t kStandInValues = 4096;

/// Stand-ins a question that refuses them is offered, at most.
inline constexpr int kStandInTries = 32;

/// The answer line (with its line end) a question reading into targets is
/// given when it has none, after `refused` stand-ins it refused: the
/// smallest value a choice allows (allowed, else 0 on), then the next; a
/// count of one, then two, ..., so that a branch shows one of what it
/// counts; whole numbers of one; an empty name; else a slash, which leaves
/// every value as it stands. None once the question refused every one.
std::optional<std::string> stand_in(std::span<const Target> targets, const Allowed* allowed,
                                    int refused = 0);

}  // namespace textio
