#ifndef ORRERY_LINUX_RESIDENT_LIBRARIES_H
#define ORRERY_LINUX_RESIDENT_LIBRARIES_H

// Keeps every shared library loaded so far in memory until the process ends. Mesa unloads its
// driver when the last display or context goes, leaving blocks that only the driver's own data
// pointed to; leak checkers then report them against us. The saver ends right after its context
// is gone, so keeping the driver costs nothing. Call once a GL context exists.
void keepLoadedLibrariesResident();

#endif
