/*
 * Defines DIVAWheelSensor through the DIVA_SENSOR_CLASS macro with SENSOR_WHEEL.
 */
#pragma once

#include "divacore/InputSensor.h"

DIVA_SENSOR_CLASS(DIVAWheelSensor, SENSOR_WHEEL)
