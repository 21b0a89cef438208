#pragma once

#include "sim/InputSensor.h"

DIVA_SENSOR_CLASS(DIVAJoystickSensor, SENSOR_JOYSTICK)
