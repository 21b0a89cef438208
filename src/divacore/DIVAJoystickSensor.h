/*
 * Defines DIVAJoystickSensor through the DIVA_SENSOR_CLASS macro with SENSOR_JOYSTICK.
 */
#pragma once

#include "divacore/InputSensor.h"

DIVA_SENSOR_CLASS(DIVAJoystickSensor, SENSOR_JOYSTICK)
