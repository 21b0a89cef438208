/*
 * Defines DIVALocationSensor through the DIVA_SENSOR_CLASS macro with SENSOR_LOCATION.
 */
#pragma once

#include "divacore/InputSensor.h"

DIVA_SENSOR_CLASS(DIVALocationSensor, SENSOR_LOCATION)
