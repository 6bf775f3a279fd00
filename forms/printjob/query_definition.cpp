// The definition of the entry's user query: its text from the menu tables
// (the query number bound), taken apart by the suite's query builder; the
// WHERE part is what the selection grid starts from, and the FROM and ORDER
// BY parts go to the job through the form's bag when its default parameters
// ask for them.
#include "forms/common/late_binding.h"
#include "forms/printjob/printjob_form.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"

namespace orv::printjob {

using namespace orv::vb;
using latebound::byRef;
using latebound::callWith;

std::string PrintJobForm::LeggiDefinizioneQuery() {
    std::string orderBy;
    return LeggiDefinizioneQuery(orderBy);
}

std::string PrintJobForm::LeggiDefinizioneQuery(std::string& ordine) {
    Variant builder(CreateObject("ORVQueryBuilder.clsUsQueryWizard"));
    Variant menu(CreateObject("ORVMenuDB.clsMenuDB"));
    Variant rsv = callWith(menu, "ApriRsSistema",
                           {byRef(tr_), Variant("SELECT SY_QUERY_VOCE.txt_querydef FROM SY_QUERY_VOCE WHERE cdn_query = ?"),
                            Variant(SafeArray::of({Variant(CodQuery)}))});
    auto rs = rsv.asObject<ado::Recordset>();
    if (!rs || rs->Eof()) throw vbError(vberr::InvalidCall, "la query utente " + std::to_string(CodQuery) + " non esiste (SY_QUERY_VOCE)");
    const Variant definizione = rs->Fields(Variant("txt_querydef")).Value();
    if (definizione.isNull()) throw vbError(vb::InvalidUseOfNull, "la query utente " + std::to_string(CodQuery) + " non ha una definizione (txt_querydef)");
    Variant select(""), from(""), t3(""), orderBy(""), a5, n6(int32_t{0}), t7(""), where(""), a9;
    Variant info = info_, anno(int32_t{-1}), ultimo("");
    callWith(builder, "ScomponiQuery",
             {Variant(CStr(definizione)), byRef(select), byRef(from), byRef(t3), byRef(orderBy), byRef(a5), byRef(n6),
              byRef(t7), byRef(where), byRef(a9), byRef(info), byRef(tr_), byRef(anno), Variant(-36523.0),
              Variant(int32_t{0}), Variant(int32_t{0}), byRef(ultimo)});
    if (!i_objObjectParam.holdsObject()) i_objObjectParam = Variant(CreateObject("ORVObjectParam.clsParametriManager"));
    for (const auto& [chiave, parte] : {std::pair{"Par_QueryBuilder_From", &from}, std::pair{"Par_QueryBuilder_OrderBy", &orderBy}})
        if (CBool(callWith(i_objObjectParam, "Esiste", {Variant(chiave)})))
            callWith(i_objObjectParam, "ImpostaValore", {Variant(chiave), *parte});
    ordine = CStr(orderBy);
    return CStr(where);
}

}  // namespace orv::printjob
