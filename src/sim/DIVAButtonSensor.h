#pragma once

#include "sim/InputSensor.h"

DIVA_SENSOR_CLASS(DIVAButtonSensor, SENSOR_BUTTON)
