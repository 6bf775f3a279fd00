#include "suite/validation/site_number.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/ado/recordset.h"

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/safe_array.h"
#include "platform/com/vb.h"
#include "suite/interfaces/connection.h"
#include "suite/utilities/error_list.h"

namespace orv::validation {

int32_t nextSiteNumber(IclsDB& db, Variant& transazione, const std::string& subject, const std::string& source,
                       int32_t inUse) {
    if (vb::Trim(subject).empty()) throw vbError(vberr::InvalidCall, "a site number needs the subject code", source);
    ConnectionScope open(db, transazione);

    Ref<ado::Recordset> rs = db.ApriRecordsetLettura(
        transazione, "SELECT MAX(cdn_sede) AS cdn_sede FROM CA_SEDI WHERE cod_anagra_sede = ?",
        Variant(SafeArray::of({Variant(subject)})));
    Variant highest = rs->Eof() ? Variant(Null{}) : rs->Fields(Variant(int32_t{0})).Value();

    // Numbers already in use move the counter up first; then one draw.
    Variant counter(CreateObject("ORVBGProgr.clsBtCO_PROGNUM"));
    Variant errors;
    auto draw = [&](int32_t numero) {
        std::vector<Variant> args{Variant("CA_SEDI." + subject), Variant(numero), Variant::byRef(transazione),
                                  Variant::byRef(errors), Variant(int32_t{0})};
        Variant n = call(counter, "ProssimoNumero", args);
        if (utilities::hasEntries(errors)) {
            const utilities::ListEntry first = utilities::entriesOf(errors).front();
            throw ComError(vb::CLng(first[utilities::kNumber]), vb::CStr(first[utilities::kText]), source);
        }
        return vb::CLng(n);
    };
    const int32_t stored = highest.isNull() ? 0 : vb::CLng(highest);
    if (std::max(stored, inUse) > 0) draw(std::max(stored, inUse));
    return draw(0);
}

void numberNewSites(IclsDB& db, Variant& transazione, const Variant& sites, const Variant& subject,
                    const std::string& source) {
    Ref<ado::Recordset> rs = sites.deref().isObject() ? sites.deref().asObject<ado::Recordset>() : Ref<ado::Recordset>{};
    if (!rs) return;
    auto blank = [](const Variant& v) {
        return v.isEmpty() || v.isNull() || (v.isString() && vb::Trim(v.asString()).empty());
    };
    // The numbers the record's sites already hold, per subject, count as used.
    std::map<std::string, int32_t> used;
    Ref<ado::Recordset> all = rs->Clone();
    for (; !all->Eof(); all->MoveNext()) {
        if (all->Status() == ado::adRecDeleted) continue;
        const Variant n = all->Fields(Variant("cdn_sede")).Value();
        if (blank(n) || !vb::IsNumeric(n)) continue;
        std::string code = vb::textOf(all->Fields(Variant("cod_anagra_sede")).Value());
        if (code.empty()) code = vb::textOf(subject);
        used[code] = std::max(used[code], vb::CLng(n));
    }
    Ref<ado::Recordset> fresh = rs->Clone();
    fresh->setFilter(ado::adFilterPendingRecords);
    for (; !fresh->Eof(); fresh->MoveNext()) {
        if (fresh->Status() == ado::adRecDeleted) continue;
        ado::Field number = fresh->Fields(Variant("cdn_sede"));
        const Variant n = number.Value();
        if (!blank(n) && !(vb::IsNumeric(n) && vb::CDbl(n) == 0)) continue;
        std::string code = vb::textOf(fresh->Fields(Variant("cod_anagra_sede")).Value());
        if (code.empty()) code = vb::textOf(subject);
        if (code.empty()) continue;  // nothing to number from: the key checks say so
        const int32_t next = nextSiteNumber(db, transazione, code, source, used[code]);
        used[code] = next;
        number.setValue(Variant(next));
    }
}

}  // namespace orv::validation
