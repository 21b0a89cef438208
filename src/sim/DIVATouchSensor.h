#pragma once

#include "sim/InputSensor.h"

DIVA_SENSOR_CLASS(DIVATouchSensor, SENSOR_TOUCH)
