#pragma once

// The server's trace is one of the library's public contracts (the service programs configure it and write to it);
// the library's own sources keep including it by this folder's name.
#include "OV/QHL2/SERVER/ServerTrace.h"
