#pragma once
// herocity --check FILE...: the scene checker on the command line.
#include <string>
#include <vector>

namespace hc {

// Loads each scene or template file without running it and prints every set-up fault found, one
// line each, on standard output. Returns 0 when no file has a fault, 1 otherwise.
int CheckFiles(const std::vector<std::string>& files, const std::string& assets);

}  // namespace hc
