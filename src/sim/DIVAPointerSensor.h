#pragma once

#include "sim/InputSensor.h"

DIVA_SENSOR_CLASS(DIVAPointerSensor, SENSOR_POINTER)
