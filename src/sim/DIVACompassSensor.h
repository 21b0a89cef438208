#pragma once

#include "sim/InputSensor.h"

DIVA_SENSOR_CLASS(DIVACompassSensor, SENSOR_COMPASS)
