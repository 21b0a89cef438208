#pragma once
// The device clock: seconds of the installed clock source (by default the
// high-resolution counter since its origin). Only differences are meaningful;
// 0 on every call when the machine has no such counter.

double DeviceTimeSeconds();
