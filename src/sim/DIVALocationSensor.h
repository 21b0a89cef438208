#pragma once

#include "sim/InputSensor.h"

DIVA_SENSOR_CLASS(DIVALocationSensor, SENSOR_LOCATION)
