#pragma once

// Which entries of start_up_entries.cpp have run, one bit each.
enum StartUpEntry : unsigned {
    StartUpCInitialiser = 1,           // .CRT$XI*
    StartUpCxxInitialiser = 2,         // .CRT$XC*
    StartUpTlsCallback = 4,            // .CRT$XL*
    StartUpThreadLocalInitialiser = 8, // .CRT$XD*
    StartUpConstructor = 16,           // .ctors
};

extern unsigned startUpEntriesRun;
