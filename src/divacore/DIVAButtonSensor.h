/*
 * Declares DIVAButtonSensor through the DIVA_SENSOR_CLASS macro, given SENSOR_BUTTON.
 */
#pragma once

#include "divacore/InputSensor.h"

DIVA_SENSOR_CLASS(DIVAButtonSensor, SENSOR_BUTTON)
