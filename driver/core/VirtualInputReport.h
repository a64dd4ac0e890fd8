#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// How the virtual device turns the program's 64-byte output report (id 5, sub-report id,
// payload, zero padding) into the input report of the matching collection of
// VirtualInputDescriptor(): the sub-report id becomes the input report id and the payload its
// data. hidraw hands the device whatever a writer wrote, so anything else is refused here.
namespace drivercore {

constexpr std::size_t kVirtualOutputLength = 64;
constexpr uint8_t kVirtualOutputReportId = 0x05;

// The input report, or nullopt for a report that is not exactly 64 bytes of report 5 with a
// sub-report 1-4, whose keyboard pad byte or padding is not zero, or whose consumer or system
// usage is beyond what the descriptor declares (0x3FF).
std::optional<std::vector<uint8_t>> InputReportFor(const uint8_t* report, std::size_t length);

// The four input reports with nothing held, keyboard first.
std::vector<std::vector<uint8_t>> ReleaseReports();

}  // namespace drivercore
