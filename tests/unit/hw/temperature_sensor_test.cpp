// The temperature sensor's readings, its failures, and a second reader while one reads.
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/board/devices.h"
#include "scope/hw/temperature.h"
#include "sim/board.h"

namespace {

// Answers every read with `raw`; with `hold`, keeps the reader inside the request until released.
struct Sensor : platform::Device {
    // 0x0FA3 is 4003, binary 1111 1010 0011: the upper bits give 1000 and the low two are both
    // set, so a reading that kept them could not equal 4003 / 4 = 1000.
    std::uint16_t raw = 0x0FA3;  // 1000 codes with both status bits
    bool hold = false;
    bool inside = false;
    std::mutex lock;
    std::condition_variable changed;

    int request(std::uint32_t code, std::span<std::uint8_t> argument) override {
        if (code != platform::SensorReadRequest || argument.size() != sizeof raw) return -1;
        std::memcpy(argument.data(), &raw, sizeof raw);
        // Waiting on the condition gives the lock up, so the test can see `inside` and clear
        // `hold` while the reader is parked here. With `hold` false the wait returns at once.
        std::unique_lock wait(lock);
        inside = true;
        changed.notify_all();
        changed.wait(wait, [this] { return !hold; });
        inside = false;
        return 0;
    }
};

class TemperatureSensor : public testing::Test {
protected:
    TemperatureSensor() {
        board.attach(platform::SensorDevice, sensor);
        platform::InstallBoard(board);
    }

    Sensor sensor;
    sim::Board board{4};
};

TEST_F(TemperatureSensor, ASecondReaderIsToldTheSensorIsBusy) {
    std::int16_t reading = 0;
    ASSERT_EQ(Hw_ReadSensor(reading), SensorResult::Ok);
    EXPECT_EQ(reading, 0x0FA3 / 4);

    sensor.hold = true;
    std::thread first([&] {
        std::int16_t value = 0;
        EXPECT_EQ(Hw_ReadSensor(value), SensorResult::Ok);
    });
    {
        // Without this wait the main thread's read could arrive first and be the one that is held.
        std::unique_lock wait(sensor.lock);
        sensor.changed.wait(wait, [&] { return sensor.inside; });
    }
    // `hold` is still set, so this read must return without reaching the device's request, where
    // it would block.
    EXPECT_EQ(Hw_ReadSensor(reading), SensorResult::Busy);
    {
        const std::scoped_lock release(sensor.lock);
        sensor.hold = false;
    }
    sensor.changed.notify_all();
    // The first reader must have returned before the sensor can be expected to be free again.
    first.join();
    EXPECT_EQ(Hw_ReadSensor(reading), SensorResult::Ok);
}

}  // namespace
