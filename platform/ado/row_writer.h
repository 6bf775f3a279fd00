// Appends rows as read (status unmodified) to an open recordset without a Variant
// per value, for readers that decode values themselves: begin(), one call per
// field in field order, end(), which returns the row's bookmark. Texts too long
// for a cell are copied into the store's arena. A row begun and not ended is
// dropped (at the next begin or when the writer goes); the view picks ended rows
// up as it picks up rows appended with appendRow.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "cell.h"
#include "platform/com/variant.h"

namespace orv::ado {

class Recordset;
class RowStore;

class RowWriter {
public:
    explicit RowWriter(Recordset& rs);
    ~RowWriter();
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    void begin();
    void null() { next() = Cell::null(); }
    void text(std::string_view s) { next() = s.size() <= Cell::kInline ? Cell::inlineText(s) : longText(s); }
    void number(int32_t v) { next() = Cell::longInt(v); }
    void real(double d) { next() = Cell::real(d); }
    void date(Date d) { next() = Cell::date(d); }
    void boolean(bool b) { next() = Cell::boolean(b); }
    void currency(Currency c) { next() = Cell::currency(c); }
    void value(const Variant& v);  // any other value, stored as appendRow stores it
    int32_t end();

private:
    Cell& next() {
        if (at_ >= width_) tooMany();
        return slot_[at_++];
    }
    Cell longText(std::string_view s);
    [[noreturn]] void tooMany() const;
    void drop() noexcept;

    std::shared_ptr<RowStore> s_;
    Cell* slot_ = nullptr;  // the cells of the row begun, if any
    size_t at_ = 0, width_ = 0;
};

}  // namespace orv::ado
