/*
 * Answers code lookups with a recordset holding the row found, and raises a ComError with a
 * specific number when the code is unknown or obsolete. classInfo registers the dispatch methods,
 * whose handlers pass the caller's transaction and the code to one of three helpers. VAT codes and
 * goods types have helpers of their own, while the other lookups are driven by a table of queries
 * and messages. The object keeps no state between calls.
 */
#include "suite/decode/decode_service.h"

#include <cmath>

#include "platform/com/vb.h"
#include "suite/interfaces/service_query.h"

namespace orv::decode {

using VT = VarType;
using namespace orv::vb;

namespace {

ComError refused(int32_t numero, std::string text) { return ComError(numero, std::move(text), "ORVDecodifiche.clsDecodifiche"); }

// A row whose dat_obsoleto falls on or before the day of the call.
bool obsoleto(const Ref<ado::Recordset>& rs) {
    const Variant data = rs->Fields(Variant("dat_obsoleto")).Value();
    // Now is cut to midnight, so a date without a time takes effect from the start of its day:
    // 45000 is reached at 45000.0 and at 45000.7. A blank date means the code has not expired.
    return !data.isBlank() && CDbl(Variant(CDate(data))) <= std::floor(CDbl(Variant(Now())));
}

// A blank code has no special answer here: if no row matches, it raises like an unknown one.
Ref<ado::Recordset> codiceIva(Variant& tr, const std::string& codice) {
    auto rs = fieldrules::readRows(
        tr, "SELECT cod_iva, des_iva, prc_iva, prc_indetraibile, dat_obsoleto FROM CA_IVA WHERE cod_iva = ?", {Variant(codice)});
    if (!fieldrules::hasRow(rs)) throw refused(kIvaInesistente, "Codice IVA inesistente: " + codice);
    if (obsoleto(rs)) throw refused(kCodiceObsoleto, "Codice IVA obsoleto: " + codice);
    return rs;
}

Ref<ado::Recordset> tipoMerce(Variant& tr, const std::string& codice) {
    auto rs = fieldrules::readRows(tr, "SELECT cod_tipo_merce_rsm, des_tipo_merce, ind_acq_ces FROM CA_TIPO_MERCE_RSM WHERE cod_tipo_merce_rsm = ?",
                                   {Variant(codice)});
    if (!fieldrules::hasRow(rs)) throw refused(kTipoMerceInesistente, "Tipo merce inesistente: " + codice);
    return rs;
}

// The decodes that read one row of a table by its code; a subject also ages out
// (its dat_obsoleto, as a VAT code does).
struct Decodifica {
    // When obsoleto is set, sql must select dat_obsoleto as its third column, after the code and
    // the description, because riga builds its blank row in that order.
    const char* metodo;
    const char* sql;
    const char* testo;
    bool obsoleto;
};
constexpr Decodifica kDecodifiche[] = {
    {"DecodificaAnagrafica", "SELECT cod_anagra, des_ragsoc, dat_obsoleto FROM CA_ANAGRAFICHE WHERE cod_anagra = ?",
     "Soggetto inesistente: ", true},
    {"DecodificaAttivita", "SELECT cod_attivita, des_attivita FROM CO_ATTIVITA WHERE cod_attivita = ?", "Attività inesistente: ", false},
    {"DecodificaArea", "SELECT cod_area, des_area FROM CO_AREE_EXTRA_CONT WHERE cod_area = ?", "Area inesistente: ", false},
};

// A blank code names nothing to decode: its answer is one row of the query's
// fields holding the code and an empty description (no obsolescence date).
Ref<ado::Recordset> riga(Variant& tr, const Decodifica& d, const std::string& codice) {
    // The query runs for a blank code too, since its empty result supplies the fields to which the
    // blank row is added.
    auto rs = fieldrules::readRows(tr, d.sql, {Variant(codice)});
    if (fieldrules::hasRow(rs)) {
        if (d.obsoleto && obsoleto(rs)) throw refused(kCodiceObsoleto, std::string(d.metodo) + ": codice obsoleto " + codice);
        return rs;
    }
    if (!Trim(codice).empty()) throw refused(kCodiceInesistente, d.testo + codice);
    // Values go in by position, in the order of the SELECT list; the Null is added just for the
    // queries that have a third column.
    std::vector<Variant> valori{Variant(codice), Variant("")};
    if (d.obsoleto) valori.emplace_back(Null{});
    rs->appendRow(std::move(valori));
    rs->MoveFirst();
    return rs;
}

}  // namespace

const ClassInfo& clsDecodifiche::classInfo() {
    static const ClassInfo info = [] {
        Members<clsDecodifiche> m("clsDecodifiche", "ORVDecodifiche.clsDecodifiche", guid("{5C8E2B71-3A4D-4F06-9E1B-7D2C6A9F4E13}"), Guid{});
        // The handlers read the transaction at 0 and the code at 1; the other parameters are
        // accepted and not used.
        const std::vector<ParamInfo> params{byRefParam("a_objTransazione"), param("a_strCodice", VT::String), optParam("a_vntData"),
                                            optByRefParam("a_dblValore"), optParam("a_intFlag", VT::Integer, Variant(int16_t{0})),
                                            optParam("a_vntOpzioni")};
        m.method("DecodificaCodiceIva", params, VT::Object,
                 [](clsDecodifiche&, CallArgs& a) { return Variant(codiceIva(a[0], CStr(a[1]))); });
        m.method("DecodificaTipoMerceRsm",
                 {byRefParam("a_objTransazione"), param("a_strCodice", VT::String), optParam("a_vntData"), optByRefParam("a_dblValore")},
                 VT::Object, [](clsDecodifiche&, CallArgs& a) { return Variant(tipoMerce(a[0], CStr(a[1]))); });
        // The handler keeps a reference to its table entry beyond the loop, which holds because
        // kDecodifiche has static storage. A new entry in the table becomes a method without
        // further code.
        for (const Decodifica& d : kDecodifiche)
            m.method(d.metodo, params, VT::Object, [&d](clsDecodifiche&, CallArgs& a) { return Variant(riga(a[0], d, CStr(a[1]))); });
        return m.build();
    }();
    return info;
}

}  // namespace orv::decode
