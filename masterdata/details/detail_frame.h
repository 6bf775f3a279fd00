// The frame of the customer/supplier detail correlations: the template with
// what the detail classes share, set by a row of data (DetailRules): no step
// after saving, detail rows taking the key columns they lack from the first
// master row, the header written or left alone, the delete taking the detail
// rows only or the whole record. They go by the pending rows whatever filter
// the caller left (so pending detail rows under an empty header refuse the
// save) and record a failure at the entry of a save or delete as an error.
// Their typed read and new raise the error a caller without an error list
// would lose; their typed delete hands back the copies when it fails.
#pragma once

#include <span>
#include <string_view>

#include "framework/correlation/correlation_frame.h"

namespace orv::masterdata {

using namespace orv::framework;

struct DetailRules {
    // Detail columns that take the first master row's value when empty, in this order.
    std::span<const std::string_view> inheritedKeys;
    bool writesHeader;       // false: the header row is never written, its changes stay pending
    bool deletesHeader;      // false: a delete removes the detail rows, never the header row
    bool firstPassOnHeader;  // the header gets only the first-pass checks
};

class DetailFrame : public CorrelationFrame {
public:
    DetailFrame(const CorrelationDescriptor& d, const DetailRules& rules)
        : CorrelationFrame(d, Services(), Variant(int32_t{-1})), rules_(rules) {}

    static constexpr bool kDeleteHandsBackArray = true;
    static constexpr bool kRaisesWithoutErrorList = true;

protected:
    bool runsStepAfterSaving() const noexcept override { return false; }
    bool deletesTable(size_t i) const noexcept override { return i != 0 || rules_.deletesHeader; }
    size_t secondPassFrom() const noexcept override { return rules_.firstPassOnHeader ? 1 : 0; }
    bool trapsEntry() const noexcept override { return true; }
    bool decidesByPendingRows() const noexcept override { return true; }
    bool failedReadHoldsEveryTable() const noexcept override { return true; }
    void fillDetailKeys(SaveState& s) override;
    void writeTables(SaveState& s) override;

private:
    const DetailRules& rules_;
};

// A detail frame over the rules `R`, constructed as the template constructs its frames.
template <const DetailRules& R>
class DetailFrameOf : public DetailFrame {
public:
    explicit DetailFrameOf(const CorrelationDescriptor& d) : DetailFrame(d, R) {}
};

}  // namespace orv::masterdata
