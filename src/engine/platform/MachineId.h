// The installation's machine identifier: 32 random hex digits made once and kept in a file of
// mode 0600, where a disk serial number would identify the machine elsewhere.
#pragma once

#include <string>

namespace MachineId {

// Reads "<folder>/machine-id", making the folder and the file first when missing. Empty when the
// id can neither be read nor made.
std::string get(const std::string &folder);

}  // namespace MachineId
