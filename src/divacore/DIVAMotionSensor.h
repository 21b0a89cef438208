/*
 * Defines DIVAMotionSensor through the DIVA_SENSOR_CLASS macro with SENSOR_MOTION.
 */
#pragma once

#include "divacore/InputSensor.h"

DIVA_SENSOR_CLASS(DIVAMotionSensor, SENSOR_MOTION)
