#include "batch/selected_companies.h"

#include "batch/batch_object.h"
#include "platform/ado/recordset.h"
#include "platform/com/vb.h"

namespace orv::batch {

namespace {
std::string shown(const Variant& v) {
    const Variant& d = v.deref();
    return d.isNull() || d.isEmpty() || d.isObject() ? std::string() : vb::CStr(d);
}
}  // namespace

std::vector<std::string> aziendeSelezionate(IclsParametriManager& c) {
    std::vector<std::string> out;
    if (c.Esiste("detMultiAzi")) {
        const Variant list = c.Valore("detMultiAzi");
        if (hasObject(list)) {
            Ref<ado::Recordset> rs = list.deref().asObject<ado::Recordset>();
            if (rs && rs->RecordCount() > 0) {
                Ref<ado::Recordset> view = rs->Clone();
                for (view->MoveFirst(); !view->Eof(); view->MoveNext())
                    if (shown(view->Fields(Variant("flg_flag")).Value()) == "1")
                        out.push_back(shown(view->Fields(Variant("cod_azienda")).Value()));
                return out;
            }
        }
    }
    if (c.Esiste("cod_azienda_da")) out.push_back(shown(c.Valore("cod_azienda_da")));
    return out;
}

}  // namespace orv::batch
