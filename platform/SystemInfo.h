#pragma once
// Facts about the machine that the environment values report.

#include <cstdint>
#include <string>

namespace platform {

// The kernel's name and release (for example "Linux" and "6.1.0-18-amd64");
// false when the system does not say.
bool ReadSystemRelease(std::string& name, std::string& release);

// The hardware address of the first network adapter that has one, loopback
// excluded; false when there is none.
bool ReadAdapterAddress(uint8_t (&address)[6]);

}  // namespace platform
