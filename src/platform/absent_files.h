// Files remembered as absent, so that a file that is not there costs one stat of its
// directory rather than a failed open and its stream at every reader. The memo holds
// only while the directory is unchanged: creating, linking or renaming a name into it
// changes the directory's modification and change times, and a changed directory sends
// the reader back to the file itself. A name that exists in any form (a dangling link,
// a file it may not read) is never remembered, nor one whose directory changed within
// the last two seconds (a file system that keeps whole seconds could hide a change).
#pragma once

#include <functional>
#include <string>

namespace ketu {

// Runs open_and_read unless path is known to be absent; its result (false: the file
// could not be opened), or false without running it.
bool read_unless_absent(const std::string& path, const std::function<bool()>& open_and_read);

}  // namespace ketu
