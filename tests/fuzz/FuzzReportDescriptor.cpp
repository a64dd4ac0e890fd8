// The report descriptor of any HID node, read from the device or a socket HID peer.
#include <cstddef>
#include <cstdint>

#include "platform/HidReportDescriptor.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

bool SameCaps(const platform::HidCaps& a, const platform::HidCaps& b) {
    return a.usage == b.usage && a.usagePage == b.usagePage &&
           a.inputReportByteLength == b.inputReportByteLength &&
           a.outputReportByteLength == b.outputReportByteLength &&
           a.featureReportByteLength == b.featureReportByteLength;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietTraces();
    const platform::ReportDescriptorInfo info = platform::ParseReportDescriptor(data, size);
    FUZZ_CHECK(info.complete == info.error.empty());
    // Collection numbers travel as two hexadecimal digits in interface paths.
    FUZZ_CHECK(info.collections.size() <= 0xFF);

    // The collections closed before any cut are the ones the whole descriptor has there.
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    const platform::ReportDescriptorInfo head = platform::ParseReportDescriptor(data, cut);
    FUZZ_CHECK(head.collections.size() <= info.collections.size());
    for (std::size_t i = 0; i < head.collections.size(); ++i) {
        FUZZ_CHECK(SameCaps(head.collections[i], info.collections[i]));
    }

    const std::vector<uint8_t> descriptor(data, data + size);
    for (std::size_t i = 0; i < info.collections.size(); ++i) {
        const auto caps = platform::TopLevelCollectionCaps(descriptor, i);
        FUZZ_CHECK(caps && SameCaps(*caps, info.collections[i]));
    }
    FUZZ_CHECK(!platform::TopLevelCollectionCaps(descriptor, info.collections.size()));
    return 0;
}
