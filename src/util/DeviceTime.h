#pragma once
// The device clock: seconds of the high-resolution counter since its origin
// (system start). Only differences are meaningful; 0 on every call when the
// machine has no such counter.

double DeviceTimeSeconds();
