#include "platform/kygraphicsdrivers.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>

void KyGraphicsDrivers::keepLoaded()
{
    // Mesa's drivers live in a "dri" folder (swrast_dri.so and its kin).
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/dri/"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
