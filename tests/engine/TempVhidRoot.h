#pragma once

#include <string>

// Points $VHID_ROOT at a fresh temporary folder, once per process (before any thread of the
// test starts), and returns the folder.
std::string UseTempVhidRoot();

// The filter driver's socket path under that folder.
std::string TempFilterSocketPath();
