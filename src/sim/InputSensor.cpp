#include "sim/InputSensor.h"

InputSensor::InputSensor(SensorType type) : sensorType(type)
{
    DeclareTypeRecord<InputSensor, DIVALuaObject>(this);
}
