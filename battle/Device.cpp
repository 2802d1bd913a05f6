#include "battle/Device.h"

#include "battle/Unit.h"

Device::Device(Unit* owner, const std::string& deviceId) :
    deviceId(deviceId),
    owner(owner)
{
}

Device::~Device() = default;
