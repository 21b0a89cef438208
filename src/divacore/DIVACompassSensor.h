/*
 * Declares DIVACompassSensor through the DIVA_SENSOR_CLASS macro, given SENSOR_COMPASS.
 */
#pragma once

#include "divacore/InputSensor.h"

DIVA_SENSOR_CLASS(DIVACompassSensor, SENSOR_COMPASS)
