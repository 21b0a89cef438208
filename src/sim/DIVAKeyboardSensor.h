#pragma once

#include "sim/InputSensor.h"

DIVA_SENSOR_CLASS(DIVAKeyboardSensor, SENSOR_KEYBOARD)
