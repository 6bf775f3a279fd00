#include "suite/validation/site_number.h"

#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/safe_array.h"
#include "platform/com/vb.h"
#include "suite/utilities/error_list.h"

namespace orv::validation {

int32_t nextSiteNumber(IclsDB& db, Variant& transazione, const std::string& subject, const std::string& source) {
    if (vb::Trim(subject).empty()) throw vbError(vberr::InvalidCall, "a site number needs the subject code", source);
    int32_t modo = db.ApriCn(transazione, "");
    struct Close {
        IclsDB& db;
        Variant& t;
        int32_t& modo;
        ~Close() {
            try {
                db.ChiudiCn(t, modo);
            } catch (const ComError&) {  // a failed close must not hide the error that left the scope
            }
        }
    } close{db, transazione, modo};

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
    if (!highest.isNull() && vb::CLng(highest) > 0) draw(vb::CLng(highest));
    return draw(0);
}

}  // namespace orv::validation
