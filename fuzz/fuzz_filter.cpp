// Fuzz target for the recordset's criteria parser: any text either parses or
// raises 3001; a text that parses also binds to a small recordset (3001 or
// 3265 when it does not suit it) and filters its rows, and a recordset that
// refused a filter keeps the one it had.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ado/ado_error.h"
#include "platform/ado/filter_parser.h"
#include "platform/ado/recordset.h"
#include "platform/com/vb.h"

namespace {

using namespace orv;
using namespace orv::ado;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

Ref<Recordset> fixture() {
    Ref<Recordset> rs = Recordset::create();
    rs->Fields().Append("cod", DataType::VarWChar, 10);
    rs->Fields().Append("num", DataType::Integer);
    rs->Fields().Append("dat", DataType::DBTimeStamp);
    rs->Fields().Append("imp", DataType::Double);
    rs->Fields().Append("my field", DataType::Variant);
    rs->Open();
    rs->appendRow({Variant("A"), Variant(int32_t{1}), Variant(vb::DateSerial(2024, 1, 31)), Variant(1.5), Variant("x")});
    rs->appendRow({Variant("O'K"), Variant(Null{}), Variant(Null{}), Variant(-2.0), Variant(int32_t{3})});
    rs->appendRow({Variant(""), Variant(int32_t{-7}), Variant(vb::DateSerial(3000, 12, 31)), Variant(Null{}),
                   Variant(Null{})});
    return rs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);

    bool parsed = false;
    try {
        Criteria c = parseCriteria(text);
        parsed = true;
        check(!c.groups.empty());
        for (const auto& g : c.groups) check(!g.empty());
    } catch (const ComError& e) {
        check(e.number() == err::BadArgument);
    }

    static Ref<Recordset> rs = fixture();
    rs->setFilter(ado::adFilterNone);
    try {
        rs->setFilter(Variant(text));
        check(rs->Filter() == Variant(text));
        int32_t n = rs->RecordCount();
        check(n >= 0 && n <= 3);
        int32_t walked = 0;
        if (n > 0)
            for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) ++walked;
        check(walked == n);
    } catch (const ComError& e) {
        check(e.number() == err::BadArgument || e.number() == err::ItemNotFound);
        check(rs->Filter() == Variant(int32_t{adFilterNone}));
        check(rs->RecordCount() == 3);
        (void)parsed;
    }
    return 0;
}
