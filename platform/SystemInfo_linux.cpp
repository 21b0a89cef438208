/*
 * Reads the kernel name and release from uname, and the first usable hardware address from the
 * interface list that getifaddrs returns.
 */
#include "platform/SystemInfo.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstring>

namespace platform {

bool ReadSystemRelease(std::string& name, std::string& release)
{
    utsname system{};
    if (uname(&system) != 0)
        return false;
    name = system.sysname;
    release = system.release;
    return true;
}

bool ReadAdapterAddress(uint8_t (&address)[6])
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool found = false;
    // Setting found ends the loop at the first match, and the list is freed once on every path.
    for (ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        // Only AF_PACKET entries carry a link-layer address; loopback entries and entries without
        // an address are skipped.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen != sizeof address)
            continue;
        // An all-zero address is passed over, so an adapter that reports 00:00:00:00:00:00 is
        // never chosen.
        if (std::all_of(link->sll_addr, link->sll_addr + sizeof address, [](uint8_t b) { return b == 0; }))
            continue;
        std::memcpy(address, link->sll_addr, sizeof address);
        found = true;
    }
    freeifaddrs(list);
    return found;
}

}  // namespace platform
