#pragma once

#include "sim/InputSensor.h"

DIVA_SENSOR_CLASS(DIVAMotionSensor, SENSOR_MOTION)
