/*
 * Defines DIVATouchSensor through the DIVA_SENSOR_CLASS macro with SENSOR_TOUCH.
 */
#pragma once

#include "divacore/InputSensor.h"

DIVA_SENSOR_CLASS(DIVATouchSensor, SENSOR_TOUCH)
