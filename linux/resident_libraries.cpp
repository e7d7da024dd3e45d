#include "resident_libraries.h"

#include <dlfcn.h>
#include <link.h>

namespace {

int keepResident(struct dl_phdr_info *info, size_t, void *)
{
    // RTLD_NOLOAD only takes a new reference to what is loaded already; NODELETE makes it stay.
    if (info->dlpi_name && *info->dlpi_name)
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

} // namespace

void keepLoadedLibrariesResident()
{
    dl_iterate_phdr(keepResident, nullptr);
}
