#pragma once

#include "sim/InputSensor.h"

DIVA_SENSOR_CLASS(DIVAWheelSensor, SENSOR_WHEEL)
