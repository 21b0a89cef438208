/*
 * Defines DIVAKeyboardSensor through the DIVA_SENSOR_CLASS macro with SENSOR_KEYBOARD.
 */
#pragma once

#include "divacore/InputSensor.h"

DIVA_SENSOR_CLASS(DIVAKeyboardSensor, SENSOR_KEYBOARD)
