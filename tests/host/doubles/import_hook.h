#pragma once

// Points the test program's own import of `function` from `module` (for example "user32.dll")
// at `replacement` and returns what it pointed at before, or nullptr when the program does not
// import it. Every call the program makes to that function then goes to the replacement.
void *ReplaceImport(const char *module, const char *function, void *replacement);
