/*
 * Finds a function by name in the import table of the running program's own executable and
 * overwrites its address slot. Calls made from other modules have import tables of their own and
 * are not affected.
 */
#include "import_hook.h"

#include <windows.h>

#include <cstring>

void *ReplaceImport(const char *module, const char *function, void *replacement)
{
    auto base = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
    auto dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
    auto nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return nullptr;

    auto descriptor = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + directory.VirtualAddress);
    // The descriptor list ends with an entry whose Name is 0.
    for (; descriptor->Name; ++descriptor) {
        if (_stricmp(reinterpret_cast<const char *>(base + descriptor->Name), module) != 0)
            continue;
        // The two arrays run in parallel: this one keeps the function names, while the loader has
        // filled the other with addresses. Both must advance together, or the wrong slot would be
        // replaced.
        auto names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + descriptor->OriginalFirstThunk);
        auto slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + descriptor->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) != 0)
                continue;
            DWORD oldProtection;
            // The slot may lie in read-only memory, so it is made writable for the exchange and
            // then given its old protection back.
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &oldProtection);
            void *previous = reinterpret_cast<void *>(slots->u1.Function);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, oldProtection, &oldProtection);
            return previous;
        }
    }
    return nullptr;
}
