#include "suite/accounting/coges_clifor.h"

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/utility_service.h"

namespace orv::accounting {

namespace {
constexpr const char* kSource = "ORVCoGes.clsCoGesCliFor";
}  // namespace

void clsCoGesCliFor::record(const char* operation, Variant& transazione, Variant& clifor, Variant& errori,
                            int32_t tipo) {
    const Variant& c = clifor.deref();
    Ref<ado::Recordset> rs = c.optionalObject<ado::Recordset>();
    if (!rs || (rs->Bof() && rs->Eof())) {
        auto util = CreateObjectAs<IclsUtilitaAppMTS>("ORVUtilitaAppMTS.clsUtilitaAppMTS");
        util->AggiungiErrore(errori, vberr::InvalidCall,
                             std::string(operation) + ": the recordset shows no customer/supplier or group",
                             std::string(kSource) + "." + operation, "", Variant(true), Variant(int32_t{0}));
        return;
    }
    // A customer/supplier is named by its kind and code, a group of them by the group's.
    const bool group = rs->fieldIndex("ind_clifor") < 0 && rs->fieldIndex("ind_gruclifor") >= 0;
    const Variant kind = rs->Fields(Variant(group ? "ind_gruclifor" : "ind_clifor")).Value();
    const Variant code = rs->Fields(Variant(group ? "cod_gruclifor" : "cod_clifor")).Value();
    auto db = CreateObjectAs<IclsDB>("ORVDB.clsDB");
    db->ScriviTrace(transazione,
                    std::string("clsCoGesCliFor.") + operation + " " + vb::textOf(kind) + " " + vb::textOf(code) + " " +
                        std::to_string(tipo),
                    "");
}

void clsCoGesCliFor::AllineaDopoSalva(Variant& transazione, Variant&, Variant& clifor, Variant& errori, Variant&,
                                      int32_t tipo) {
    record("AllineaDopoSalva", transazione, clifor, errori, tipo);
}

void clsCoGesCliFor::AllineaPrimaCancella(Variant& transazione, Variant&, Variant& clifor, Variant& errori, Variant&,
                                          int32_t tipo) {
    record("AllineaPrimaCancella", transazione, clifor, errori, tipo);
}

const ClassInfo& clsCoGesCliFor::classInfo() {
    using T = clsCoGesCliFor;
    auto params = [] {
        return std::vector<ParamInfo>{byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"),
                                      byRefParam("a_objRsCO_CLIFOR"), byRefParam("a_vntErrori"),
                                      byRefParam("a_vntWarning"),     param("a_lngTipo", VarType::Long)};
    };
    static const ClassInfo info =
        Members<T>("clsCoGesCliFor", "ORVCoGes.clsCoGesCliFor", clsid, IclsCoGesCliFor::iid)
            .method("AllineaDopoSalva", params(), VarType::Empty,
                    [](T& o, CallArgs& a) {
                        o.AllineaDopoSalva(a[0], a[1], a[2], a[3], a[4], vb::CLng(a[5]));
                        return Variant();
                    })
            .method("AllineaPrimaCancella", params(), VarType::Empty,
                    [](T& o, CallArgs& a) {
                        o.AllineaPrimaCancella(a[0], a[1], a[2], a[3], a[4], vb::CLng(a[5]));
                        return Variant();
                    })
            .build();
    return info;
}

}  // namespace orv::accounting
