// The frame of the carrier, privacy-consent and customer/supplier group
// correlations: the template's frame under the rules these correlations keep
// (a failure at the entry of a save or delete is an entry of the error list;
// checks, re-read keys and writes go by the pending rows; pending detail rows
// under an empty header refuse the save; the public Cancella hands the copies
// back after a failure; the public Leggi and Nuovo without an error array
// raise the error), and their detail-key copy: every detail row takes the
// master's first row's value of each of the record's detail-key columns that
// it holds empty.
#pragma once

#include <span>
#include <string_view>

#include "framework/correlation/correlation_frame.h"
#include "framework/correlation/record_fields.h"

namespace orv::masterdata {

using namespace orv::framework;

class GroupsFrame : public CorrelationFrame {
public:
    GroupsFrame(const CorrelationDescriptor& d, std::span<const std::string_view> detailKeys)
        : CorrelationFrame(d, Services(), Variant(int32_t{-1})), detailKeys_(detailKeys) {}

    static constexpr bool kDeleteHandsBackArray = true;
    static constexpr bool kRaisesWithoutErrorList = true;

    // ValorizzaChiaviDettaglio: the master's key values into the detail rows that lack them.
    void valorizzaChiaviDettaglio(Variant& recordsets);

protected:
    bool trapsEntry() const noexcept override { return true; }
    bool decidesByPendingRows() const noexcept override { return true; }
    bool failedReadHoldsEveryTable() const noexcept override { return true; }
    void fillDetailKeys(SaveState& s) override { valorizzaChiaviDettaglio(s.working); }


private:
    std::span<const std::string_view> detailKeys_;
};

}  // namespace orv::masterdata
