#pragma once

// The version of the programs from CMake's project(), with the commit they were built from when
// the source is a git checkout: "1.32 (commit 0123456789ab)". Generated at every build.
const char* buildVersion();
