// The subjects' own rules on top of the table-object frame: the save marks
// cod_tabella beside cod_stato_lib, gives a new subject its automatic code
// (point-of-sale prefix and the number service), re-reads by the saved code,
// and hands a fiscal subject to the second system (SincronizzaDO). Its public
// procedures never raise: each appends its failure with its own source.
#pragma once

#include <string>

#include "framework/table/table_frame.h"

namespace orv::masterdata {

using namespace orv::framework;

class SubjectsFrame : public TableFrame {
public:
    using TableFrame::TableFrame;

    Ref<ado::Recordset> salva(SaveCall& c) override { return saveFrame(c, &body); }

    std::string FormattaCodAnagra(const std::string& codAnagra, Variant& transazione, Variant& errori);
    void SincronizzaDO(Variant& codici, Variant& errori, Variant& warning, Variant& transazione, Variant& info);
    void CalcolaAutomaticoCodAnagra(Variant&, Variant&, Variant&) {}
    void CalcolaAutomaticoCodAnagraNew(Variant& transazione, Variant& rs, Variant& errori,
                                       const std::string& codPuntoVendita);
    bool VerificaSoggettoFiscale(const std::string& codAnagra, Variant& transazione, Variant& errori);

    template <class Self>
    static void addMembers(Members<Self>& b);

private:
    static void body(TableFrame& f, SaveCall& c);
    // An own procedure's failure: its number and description, the source
    // "<ProgID>.<procedure>", no message text.
    void ownEntry(Variant& errori, const ComError& e, std::string_view procedure);
    // Error 0x80042349, a code that does not fit, with the message service's text.
    void codeDoesNotFit(Variant& errori);
};

// `text` preceded by zeros up to `width` when it is numeric and shorter.
std::string RiempiConZeri(const std::string& text, int32_t width);

template <class Self>
void SubjectsFrame::addMembers(Members<Self>& b) {
    b.method("FormattaCodAnagra",
             {param("a_strCodAnagra", VarType::String), byRefParam("a_objTransazione", VarType::Object),
              byRefParam("a_avntErrori")},
             VarType::String,
             [](Self& o, CallArgs& a) {
                 return Variant(o.frame().FormattaCodAnagra(a[0].asString(), a[1], a[2]));
             })
        .method("SincronizzaDO",
                {byRefParam("a_astrCodAnagra"), byRefParam("a_vntErrori"), byRefParam("a_vntWarning"),
                 byRefParam("a_objTransazione", VarType::Object), byRefParam("a_objInfoSystem", VarType::Object)},
                VarType::Empty,
                [](Self& o, CallArgs& a) {
                    o.frame().SincronizzaDO(a[0], a[1], a[2], a[3], a[4]);
                    return Variant();
                })
        .method("CalcolaAutomaticoCodAnagra",
                {byRefParam("a_objTransazione", VarType::Object), byRefParam("a_objRS", VarType::Object),
                 byRefParam("a_avntErrori")},
                VarType::Empty, [](Self&, CallArgs&) { return Variant(); })
        .method("CalcolaAutomaticoCodAnagraNew",
                {byRefParam("a_objTransazione", VarType::Object), byRefParam("a_objRS", VarType::Object),
                 byRefParam("a_avntErrori"), param("a_strCodPuntoVendita", VarType::String)},
                VarType::Empty,
                [](Self& o, CallArgs& a) {
                    o.frame().CalcolaAutomaticoCodAnagraNew(a[0], a[1], a[2], a[3].asString());
                    return Variant();
                })
        .method("VerificaSoggettoFiscale",
                {param("a_strCodAnagra", VarType::String), byRefParam("a_objTransazione", VarType::Object),
                 byRefParam("a_avntErrori")},
                VarType::Boolean, [](Self& o, CallArgs& a) {
                    return Variant(o.frame().VerificaSoggettoFiscale(a[0].asString(), a[1], a[2]));
                });
}

}  // namespace orv::masterdata
