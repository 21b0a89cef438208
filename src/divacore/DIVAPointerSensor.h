/*
 * Defines DIVAPointerSensor through the DIVA_SENSOR_CLASS macro with SENSOR_POINTER.
 */
#pragma once

#include "divacore/InputSensor.h"

DIVA_SENSOR_CLASS(DIVAPointerSensor, SENSOR_POINTER)
